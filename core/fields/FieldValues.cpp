#include "core/fields/FieldValues.h"

namespace MarloxSupportCommon::FieldValues {

const QString TEXT_ALLFILES = QStringLiteral("All Files");
const QString TEXT_ALLFOLDERS = QStringLiteral("All Folders");
const QString TEXT_ALLOTHERFILES = QStringLiteral("All Other Files");
const QString TEXT_ALLOTHERFOLDERS = QStringLiteral("All Other Folders");
const QString MARK_AUTOMANAGED = QStringLiteral("#automanaged#");
const QString TEXT_AUTOMATIC = QStringLiteral("Automatic");
const QString TEXT_CURRENT = QStringLiteral("Current");
const QString TEXT_NEXT = QStringLiteral("Next");
const QString TEXT_NOFILES = QStringLiteral("No Files");
const QString TEXT_NOFOLDERS = QStringLiteral("No Folders");
const QString KW_ALL = QStringLiteral("all");
const QString KW_ALLFILES = QStringLiteral("allfiles");
const QString KW_ALLFOLDERS = QStringLiteral("allfolders");
const QString KW_ALLOTHER = QStringLiteral("allother");
const QString KW_ALLOTHERFILES = QStringLiteral("allotherfiles");
const QString KW_ALLOTHERFOLDERS = QStringLiteral("allotherfolders");
const QString KW_AUTOMANAGED = QStringLiteral("automanaged");
const QString KW_AUTOMATIC = QStringLiteral("automatic");
const QString KW_CURRENT = QStringLiteral("current");
const QString KW_DATAMODEL = QStringLiteral("datamodel");
const QString KW_DEFAULT = QStringLiteral("default");
const QString KW_JOBNAME = QStringLiteral("jobname");
const QString KW_NEXT = QStringLiteral("next");
const QString KW_NO = QStringLiteral("no");
const QString KW_NOBOOL = QStringLiteral("nobool");
const QString KW_NOFILES = QStringLiteral("nofiles");
const QString KW_NOFOLDERS = QStringLiteral("nofolders");
const QString KW_NONE = QStringLiteral("none");
const QString KW_SYSTEMDATA = QStringLiteral("systemdata");
const QString KW_USERDATA = QStringLiteral("userdata");
const QString TEXT_DEFAULT = QStringLiteral("Default");
const QString VALUE_SYSTEMDATA = QStringLiteral("systemdata");
const QString VALUE_USERDATA = QStringLiteral("userdata");
const QString MARK_DATAMODEL = QStringLiteral("#datamodel#");
const QString MARK_JOBNAME = QStringLiteral("#jobname#");

const QString OP_CONTAINS = QStringLiteral("Contains");
const QString OP_EARLIERTHAN = QStringLiteral("Earlier than");
const QString OP_EARLIERTHANORTHESAME = QStringLiteral("Earlier than or the same");
const QString OP_EQUALS = QStringLiteral("Equals");
const QString OP_GREATERTHAN = QStringLiteral("Greater than");
const QString OP_GREATERTHANOREQUAL = QStringLiteral("Greater than or equal");
const QString OP_LATERTHAN = QStringLiteral("Later than");
const QString OP_LATERTHANORTHESAME = QStringLiteral("Later than or the same");
const QString OP_LESSTHAN = QStringLiteral("Less than");
const QString OP_LESSTHANOREQUAL = QStringLiteral("Less than or equal");
const QString OP_MATCHES = QStringLiteral("Matches");
const QString OP_DOESNOTCONTAIN = QStringLiteral("Does not contain");
const QString OP_NOTEMPTY = QStringLiteral("Not-empty");
const QString OP_NOTEQUALS = QStringLiteral("Not-equals");
const QString OP_DOESNOTMATCH = QStringLiteral("Does not match");
const QString OP_DOESNOTSTARTWITH = QStringLiteral("Does not start with");
const QString OP_STARTSWITH = QStringLiteral("Starts with");

const QString EDITOR_HIDE = QStringLiteral("hide");
const QString EDITOR_ASKPLUGIN = QStringLiteral("askplugin");
const QString EDITOR_ASKPLUGIN2 = QStringLiteral("askplugin2");
const QString EDITOR_CHOOSEFILE = QStringLiteral("choosefile");
const QString EDITOR_CHOOSEFOLDER = QStringLiteral("choosefolder");
const QString EDITOR_CONDITIONWITHVAR = QStringLiteral("conditionwithvar");
const QString EDITOR_DBQUERY = QStringLiteral("dbquery");
const QString EDITOR_DBCONNECTIONS = QStringLiteral("dbconnections");
const QString EDITOR_DBREQUEST = QStringLiteral("dbrequest");
const QString EDITOR_DESCRIPTION = QStringLiteral("description");
const QString EDITOR_DYNAMICLIST = QStringLiteral("dynamiclist");
const QString EDITOR_EINFOEDIT = QStringLiteral("einfoedit");
const QString EDITOR_FILEPATTERNS = QStringLiteral("filepatterns");
const QString EDITOR_FILETYPE = QStringLiteral("filetype");
const QString EDITOR_FOLDERPATTERNS = QStringLiteral("folderpatterns");
const QString EDITOR_GLOBALDATAFIELDSEDIT = QStringLiteral("globaldatafieldsedit");
const QString EDITOR_HTML = QStringLiteral("html");
const QString EDITOR_INLINE = QStringLiteral("inline");
const QString EDITOR_MAPEINFOEDIT = QStringLiteral("mapeinfoedit");
const QString EDITOR_METADATAFIELDS = QStringLiteral("metadatafields");
const QString EDITOR_MLTEXTWITHVAR = QStringLiteral("mltextwithvar");
const QString EDITOR_PATTERNS = QStringLiteral("patterns");
const QString EDITOR_REGEXP = QStringLiteral("regexp");
const QString EDITOR_SCRIPTEXP = QStringLiteral("scriptexp");
const QString EDITOR_SCRIPTERMETADATAFIELDSEDIT = QStringLiteral("scriptermetadatafieldsedit");
const QString EDITOR_SELECTVARSET = QStringLiteral("selectvarset");
const QString EDITOR_SLTEXTWITHVAR = QStringLiteral("sltextwithvar");
const QString EDITOR_STRINGLIST = QStringLiteral("stringlist");
const QString EDITOR_TYPES = QStringLiteral("types");
const QString EDITOR_UPDATEXMPRULES = QStringLiteral("updatexmprules");
const QString EDITOR_USERDATAFIELDSEDIT = QStringLiteral("userdatafieldsedit");
const QString EDITOR_XMPPATHFROMEMBEDDEDDATASET = QStringLiteral("xmppathfromembeddeddataset");
const QString EDITOR_XPATHEXP = QStringLiteral("xpathexp");
const QString EDITOR_OAUTH = QStringLiteral("oauth");

const QString TYPE_BOOL = QStringLiteral("bool");
const QString TYPE_DATE = QStringLiteral("date");
const QString TYPE_EINFO = QStringLiteral("einfo");
const QString TYPE_ENUM = QStringLiteral("enum");
const QString TYPE_FOLDERFILTER = QStringLiteral("folderfilter");
const QString TYPE_NUMBER = QStringLiteral("number");
const QString TYPE_PASSWORD = QStringLiteral("password");
const QString TYPE_RATIONAL = QStringLiteral("rational");
const QString TYPE_STRING = QStringLiteral("string");
const QString TYPE_TIME = QStringLiteral("time");

const QString BOOL_NO = QStringLiteral("No");
const QString BOOL_FALSE = QStringLiteral("false");
const QString BOOL_TRUE = QStringLiteral("true");
const QString BOOL_YES = QStringLiteral("Yes");

const QString SCRIPTTYPE_SCRIPTEXP = QStringLiteral("scriptexp");
const QString SCRIPTTYPE_NODEJSSCRIPTEXP = QStringLiteral("nodejs_scriptexp");

}  // namespace MarloxSupportCommon::FieldValues
