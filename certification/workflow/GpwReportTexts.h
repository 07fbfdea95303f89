#pragma once

#include <cstdint>

// The English texts of the edit-log report that a host produces (nothing in
// the library reads them): registered by the certification start for
// "enUS", the report's own texts (1210010 to 1210306) first, then those of
// the states it shows (310000 to 310300).
void GpwRegisterReportTexts();
// The entries of table 0 (report texts) or 1 (state texts); 0 otherwise.
int32_t GpwReportTextCount(int32_t table);
