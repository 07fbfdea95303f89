#include "core/fields/FieldKey.h"

namespace MarloxSupportCommon::FieldKey {

const QString DEPENDENCY = QStringLiteral("Dependency");
const QString DEPENDENCYCONDITION = QStringLiteral("DependencyCondition");
const QString DEPENDENCYVALUE = QStringLiteral("Dependencyvalue");
const QString DEPENDENCYVALUESUBTYPE = QStringLiteral("DependencyValueSubType");
const QString EDITOR = QStringLiteral("Editor");
const QString FIELDS = QStringLiteral("Fields");
const QString LOCALIZEDTAGNAME = QStringLiteral("LocalizedTagName");
const QString SUBTYPE = QStringLiteral("Subtype");
const QString TYPE = QStringLiteral("Type");

const QString DEFAULT = QStringLiteral("Default");
const QString SENDTO = QStringLiteral("SendTo");
const QString SUBFOLDERNAME = QStringLiteral("SubfolderName");
const QString USEHTML = QStringLiteral("UseHtml");
const QString VALUE = QStringLiteral("Value");
const QString VALUEDESCRIPTION = QStringLiteral("ValueDescription");
const QString VISIBLE = QStringLiteral("Visible");
const QString OAUTH2 = QStringLiteral("OAuth2");
const QString CLIENTID = QStringLiteral("ClientId");
const QString CLIENTSECRET = QStringLiteral("ClientSecret");
const QString AUTHENDPOINT = QStringLiteral("AuthEndpoint");
const QString TOKENENDPOINT = QStringLiteral("TokenEndpoint");
const QString SCOPES = QStringLiteral("Scopes");
const QString SCOPE = QStringLiteral("Scope");
const QString REDIRPORTS = QStringLiteral("RedirPorts");
const QString PORT = QStringLiteral("Port");
const QString AUTHORIZED = QStringLiteral("authorized");
const QString MARLOXVERSION = QStringLiteral("MarloxVersion");
const QString GLOBALDATAFIELD = QStringLiteral("globaldatafield");
const QString SCRIPTERMETADATAFIELD = QStringLiteral("scriptermetadatafield");
const QString USERDATAFIELD = QStringLiteral("userdatafield");
const QString DATAFIELD_MODEL = QStringLiteral("model");
const QString DATAFIELD_SCOPE = QStringLiteral("scope");
const QString DATAFIELD_TAG = QStringLiteral("tag");

const QString ID = QStringLiteral("Id");
const QString NAME = QStringLiteral("Name");
const QString OBJECTID = QStringLiteral("ObjectId");

const QString APPDISCOVERY = QStringLiteral("AppDiscovery");
const QString AUTOMANAGEDPATH = QStringLiteral("AutomanagedPath");
const QString COMPATIBILITY = QStringLiteral("Compatibility");
const QString CONNECTIONS = QStringLiteral("Connections");
const QString ATTACHEMAILADDRESSES = QStringLiteral("AttachEmailAddresses");
const QString CORNERINGFACTOR = QStringLiteral("CorneringFactor");
const QString DESCRIPTION = QStringLiteral("Description");
const QString DETAILEDINFO = QStringLiteral("DetailedInfo");
const QString DISPLAYNAME = QStringLiteral("DisplayName");
const QString KEYWORDS = QStringLiteral("Keywords");
const QString PATH = QStringLiteral("Path");
const QString SELECTFROMLIBMES = QStringLiteral("SelectFromLibMes");
const QString SETJOBPRIORITY = QStringLiteral("SetJobPriority");
const QString SETJOBPRIVATEDATA = QStringLiteral("SetJobPrivateData");
const QString SUPPORTINFO = QStringLiteral("SupportInfo");
const QString TOOLTIP = QStringLiteral("Tooltip");
const QString FLOWUPGRADEWARNING = QStringLiteral("FlowUpgradeWarning");
const QString UPGRADEMAXIMUMVERSION = QStringLiteral("UpgradeMaximumVersion");
const QString SPSDEBUGENTRYPOINTS = QStringLiteral("SPSDebugEntryPoints");

const QString CONNECTIONFIELDS = QStringLiteral("ConnectionFields");
const QString FILE = QStringLiteral("File");

}  // namespace MarloxSupportCommon::FieldKey
