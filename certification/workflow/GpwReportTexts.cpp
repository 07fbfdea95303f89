#include "certification/workflow/GpwReportTexts.h"

#include <iterator>

#include "base/io/GStringFileManager.h"

namespace {

// The edit-log report's own texts, then the texts of the session and
// certificate states it shows.
const GStringFileManager::StringRow kReportTexts[] = {
    {1210010, "Edit Log.pdf"},
    {1210011, "%1 Edit Log.pdf"},
    {1210021, "General File Info"},
    {1210022, "Session %1"},
    {1210023, "Edit Log Summary"},
    {1210024, "Active Session"},
    {1210025, "General Info"},
    {1210100, "Session Info"},
    {1210101, "Personal Info"},
    {1210102, "Name"},
    {1210103, "Department"},
    {1210104, "Contact"},
    {1210109, "System Info"},
    {1210110, "User Name"},
    {1210111, "Network Name"},
    {1210112, "Ethernet Address"},
    {1210113, "Session Start"},
    {1210114, "Session End"},
    {1210115, "Still running"},
    {1210116, "Provenate Preflight Profile"},
    {1210118, "Document Status"},
    {1210119, "Environment"},
    {1210120, "Comments"},
    {1210121, "PRODUCTS USED"},
    {1210122, "EDIT LOG"},
    {1210123, "Pages:"},
    {1210124, "Nothing changed in this session"},
    {1210125, "No products found"},
    {1210127, "THIS  SESSION  WAS  NOT  PROVENATE"},
    {1210128, "Page:"},
    {1210129, "THIS SESSION IS CORRUPT"},
    {1210200, "Number of Sessions"},
    {1210201, "Document Name"},
    {1210202, "PDF Version"},
    {1210203, "Creation Date"},
    {1210204, "Modification Date"},
    {1210205, "Producer"},
    {1210206, "Creator"},
    {1210207, "Author"},
    {1210208, "Title"},
    {1210209, "Subject"},
    {1210210, "Keywords"},
    {1210211, "Number of pages"},
    {1210216, "Session %1"},
    {1210217, "Active Session"},
    {1210300, "Still running"},
    {1210301, "-"},
    {1210304, "Corrupt session"},
    {1210306, "Corrupt session (%1)"},
};

const GStringFileManager::StringRow kReportStateTexts[] = {
    {310000, "Not Provenate"},
    {310001, "Not preflighted"},
    {310002, "Preflighted with errors"},
    {310003, "Preflighted successfully"},
    {310004, "Edited outside the Provenate PDF workflow"},
    {310005, "Corrupt"},
    {310007, "Not preflightable"},
    {310010, "General File Info"},
    {310011, "Session %1"},
    {310012, "Edit Log Summary"},
    {310013, "Active Session"},
    {310014, "General Info"},
    {310020, "Match"},
    {310021, "Match Failed"},
    {310022, "Stricter"},
    {310023, "Confusing match"},
    {310024, "Confusing stricter"},
    {310025, "No database found"},
    {310026, "No Preflight Profile selected"},
    {310100, "Session Info"},
    {310101, "Personal Info"},
    {310102, "Name"},
    {310103, "Department"},
    {310104, "Contact"},
    {310109, "System Info"},
    {310110, "User Name"},
    {310111, "Network Name"},
    {310112, "Ethernet Address"},
    {310113, "Session Start"},
    {310114, "Session End"},
    {310115, "Still running"},
    {310116, "Provenate Preflight Profile"},
    {310117, "Preflight Profile Status"},
    {310118, "Document Status"},
    {310119, "Environment"},
    {310120, "Comments"},
    {310121, "PRODUCTS USED"},
    {310122, "EDIT LOG"},
    {310123, "Pages:"},
    {310124, "Nothing changed in this session"},
    {310125, "No products found"},
    {310126, "No Preflight Profile selected for this session"},
    {310127, "THIS  SESSION  WAS  NOT  PROVENATE"},
    {310128, "Page:"},
    {310129, "THIS SESSION IS CORRUPT"},
    {310200, "Number of Sessions"},
    {310201, "Document Name"},
    {310202, "PDF Version"},
    {310203, "Creation Date"},
    {310204, "Modification Date"},
    {310205, "Producer"},
    {310206, "Creator"},
    {310207, "Author"},
    {310208, "Title"},
    {310209, "Subject"},
    {310210, "Keywords"},
    {310211, "Number of Pages"},
    {310212, "Original Documents"},
    {310213, "Full Path"},
    {310214, "Type"},
    {310215, "No original documents found"},
    {310216, "SESSION %1"},
    {310217, "ACTIVE SESSION"},
    {310300, "EditLogKey"},
};

}  // namespace

void GpwRegisterReportTexts() {
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kReportTexts,
                                        static_cast<int32_t>(std::size(kReportTexts)), false);
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kReportStateTexts,
                                        static_cast<int32_t>(std::size(kReportStateTexts)), false);
}

int32_t GpwReportTextCount(int32_t table) {
    if (table == 0) return static_cast<int32_t>(std::size(kReportTexts));
    if (table == 1) return static_cast<int32_t>(std::size(kReportStateTexts));
    return 0;
}
