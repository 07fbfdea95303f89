#pragma once

#include <QString>

// Tags and attribute names of property elements and field descriptions,
// and the element properties the core reads itself.
namespace MarloxSupportCommon::FieldKey {

// Property elements of flow elements and connections.
extern const QString DEPENDENCY;
extern const QString DEPENDENCYCONDITION;
extern const QString DEPENDENCYVALUE;
extern const QString DEPENDENCYVALUESUBTYPE;
extern const QString EDITOR;
extern const QString FIELDS;
extern const QString LOCALIZEDTAGNAME;
extern const QString SUBTYPE;
extern const QString TYPE;

// Value descriptions and property definitions.
extern const QString DEFAULT;
extern const QString SENDTO;
extern const QString SUBFOLDERNAME;
extern const QString USEHTML;
extern const QString VALUE;
extern const QString VALUEDESCRIPTION;
extern const QString VISIBLE;
extern const QString OAUTH2;
extern const QString CLIENTID;
extern const QString CLIENTSECRET;
extern const QString AUTHENDPOINT;
extern const QString TOKENENDPOINT;
extern const QString SCOPES;
extern const QString SCOPE;
extern const QString REDIRPORTS;
extern const QString PORT;
extern const QString AUTHORIZED;
extern const QString MARLOXVERSION;
extern const QString GLOBALDATAFIELD;
extern const QString SCRIPTERMETADATAFIELD;
extern const QString USERDATAFIELD;
extern const QString DATAFIELD_MODEL;
extern const QString DATAFIELD_SCOPE;
extern const QString DATAFIELD_TAG;

// Identifiers shared by many documents.
extern const QString ID;
extern const QString NAME;
extern const QString OBJECTID;

// Element properties that the flow model reads or writes.
extern const QString APPDISCOVERY;
extern const QString AUTOMANAGEDPATH;
extern const QString COMPATIBILITY;
extern const QString CONNECTIONS;
extern const QString ATTACHEMAILADDRESSES;
extern const QString CORNERINGFACTOR;
extern const QString DESCRIPTION;
extern const QString DETAILEDINFO;
extern const QString DISPLAYNAME;
extern const QString KEYWORDS;
extern const QString PATH;
extern const QString SELECTFROMLIBMES;
extern const QString SETJOBPRIORITY;
extern const QString SETJOBPRIVATEDATA;
extern const QString SUPPORTINFO;
extern const QString TOOLTIP;
extern const QString FLOWUPGRADEWARNING;
extern const QString UPGRADEMAXIMUMVERSION;
extern const QString SPSDEBUGENTRYPOINTS;

// Other documents.
extern const QString CONNECTIONFIELDS;
extern const QString FILE;

}  // namespace MarloxSupportCommon::FieldKey
