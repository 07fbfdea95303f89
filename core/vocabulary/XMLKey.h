#pragma once

#include <QString>

#include "base/core/VandrelExport.h"

// Element and attribute names of the documents the core and its host
// processes exchange. The marked names belong to the host interface.
namespace MXCore::XMLKey {

// Flow documents.
VANDREL_EXPORT extern const QString ADVANCEDTUNING;
VANDREL_EXPORT extern const QString ALLOWFROMDAY;
VANDREL_EXPORT extern const QString ALLOWFROMHOUR;
VANDREL_EXPORT extern const QString ALLOWTODAY;
VANDREL_EXPORT extern const QString ALLOWTOHOUR;
VANDREL_EXPORT extern const QString ATTACHEMAILBODYTEXT;
VANDREL_EXPORT extern const QString ATTACHHIERARCHYINFO;
VANDREL_EXPORT extern const QString AUTOMANAGEDCOUNTER;
VANDREL_EXPORT extern const QString CATEGORY;
VANDREL_EXPORT extern const QString CLASS;
VANDREL_EXPORT extern const QString DATA;
VANDREL_EXPORT extern const QString DATASETNAME;
VANDREL_EXPORT extern const QString DAY;
VANDREL_EXPORT extern const QString DAYOFMONTHWINDOW;
VANDREL_EXPORT extern const QString DAYOFWEEKWINDOW;
VANDREL_EXPORT extern const QString DESTOBJECT;
VANDREL_EXPORT extern const QString DISPOSITIONINELEMENTPANE;
VANDREL_EXPORT extern const QString DUPLICATELOGIC;
VANDREL_EXPORT extern const QString ELEMENTDESCRIPTION;
VANDREL_EXPORT extern const QString ELEMENTICON;
VANDREL_EXPORT extern const QString EMAILINFO;
VANDREL_EXPORT extern const QString EXCLUDEFOLDERMASK;
VANDREL_EXPORT extern const QString EXCLUDEMASK;
VANDREL_EXPORT extern const QString EXECUTIONGROUP;
VANDREL_EXPORT extern const QString EXECUTIONMODE;
VANDREL_EXPORT extern const QString FLOWFOLDER;
VANDREL_EXPORT extern const QString FUNCTIONSJAVASCRIPT;
VANDREL_EXPORT extern const QString HEADER;
VANDREL_EXPORT extern const QString HEADERIMAGEPATH;
VANDREL_EXPORT extern const QString HOLD;
VANDREL_EXPORT extern const QString IDLEAFTERJOB;
VANDREL_EXPORT extern const QString ABORTTIMEOUTMINUTES;
VANDREL_EXPORT extern const QString IMAGEPATH;
VANDREL_EXPORT extern const QString INCLUDEFOLDERMASK;
VANDREL_EXPORT extern const QString INCLUDEFOLDERNAME;
VANDREL_EXPORT extern const QString INCLUDEMASK;
VANDREL_EXPORT extern const QString INCOMINGCONNECTIONS;
VANDREL_EXPORT extern const QString JOBSTATE;
VANDREL_EXPORT extern const QString FLOWSTAGE;
VANDREL_EXPORT extern const QString LASTOBJID;
VANDREL_EXPORT extern const QString LEAVEORIGINALS;
VANDREL_EXPORT extern const QString LEAVEORIGINALSIGNOREUPDATES;
VANDREL_EXPORT extern const QString LEAVEORIGINALSLISTPATHEXPORTED;
VANDREL_EXPORT extern const QString LOCKED;
VANDREL_EXPORT extern const QString LOGDEBUGMESSAGES;
VANDREL_EXPORT extern const QString MINIMUMFILESIZE;
VANDREL_EXPORT extern const QString MINISTAT;
VANDREL_EXPORT extern const QString NUMBEROFSLOTS;
VANDREL_EXPORT extern const QString OBJECT;
VANDREL_EXPORT extern const QString OBSOLETECONNECTIONPROPERTIES;
VANDREL_EXPORT extern const QString OBSOLETEPROPERTIES;
VANDREL_EXPORT extern const QString OPAQUEPROPERTY;
VANDREL_EXPORT extern const QString OUTGOINGCONNECTIONS;
VANDREL_EXPORT extern const QString PERFORMANCETUNING;
VANDREL_EXPORT extern const QString POP3ACCOUNTS;
VANDREL_EXPORT extern const QString POSITIONINELEMENTPANE;
VANDREL_EXPORT extern const QString RELATIVETO;
VANDREL_EXPORT extern const QString SCANEVERY;
VANDREL_EXPORT extern const QString SCRIPTPACKAGEPATH;
VANDREL_EXPORT extern const QString SKIPTHESEFOLDERS;
VANDREL_EXPORT extern const QString SOURCEOBJECT;
VANDREL_EXPORT extern const QString STRIPUNIKNAME;
VANDREL_EXPORT extern const QString SUBCATEGORYINELEMENTPANE;
VANDREL_EXPORT extern const QString SPSDEBUGMODE;
VANDREL_EXPORT extern const QString SPSDEBUGPORT;
VANDREL_EXPORT extern const QString TIMEOFDAYWINDOW;
VANDREL_EXPORT extern const QString TIMESTAMP;
VANDREL_EXPORT extern const QString CREATIONDATE;
VANDREL_EXPORT extern const QString MODIFICATIONDATE;
VANDREL_EXPORT extern const QString VALIDATION;
VANDREL_EXPORT extern const QString VERSION;
VANDREL_EXPORT extern const QString CREATEDBYMARLOX;
VANDREL_EXPORT extern const QString MODIFIEDBYMARLOX;
VANDREL_EXPORT extern const QString XPOS;
VANDREL_EXPORT extern const QString YPOS;
VANDREL_EXPORT extern const QString MARKERIMAGE;
VANDREL_EXPORT extern const QString LOCKVERSION;

// Flows-pane layout document.
VANDREL_EXPORT extern const QString FP_DESCRIPTION;
VANDREL_EXPORT extern const QString FP_FLOW;
VANDREL_EXPORT extern const QString FP_FLOWSPANELAYOUT;
VANDREL_EXPORT extern const QString FP_GROUP;
extern const QString EXPANDED;
extern const QString MARKER;
extern const QString SELECTED;

// Leave-originals list.
extern const QString BACKINGFOLDERPATH;
extern const QString FILEDATE;
extern const QString FILEPATH;
extern const QString FILES;
extern const QString FILESIZE;

// Job tickets.
VANDREL_EXPORT extern const QString ACTION;
VANDREL_EXPORT extern const QString ACTIONLIST;
VANDREL_EXPORT extern const QString ACTIONSTATUS;
VANDREL_EXPORT extern const QString FILENAME;
VANDREL_EXPORT extern const QString FLOWID;
VANDREL_EXPORT extern const QString FLOWNAME;
VANDREL_EXPORT extern const QString LOCATIONPATH;
VANDREL_EXPORT extern const QString METADATA;
VANDREL_EXPORT extern const QString PLUGINTIMEOUT;
VANDREL_EXPORT extern const QString PRIORITY;
VANDREL_EXPORT extern const QString PUTONHOLD;
VANDREL_EXPORT extern const QString SOURCEFILENAME;
VANDREL_EXPORT extern const QString USERDATA;
extern const QString ACTIVEACTIONID;
extern const QString ACTIVEFILENAME;
extern const QString ARRIVALSTAMP;
extern const QString AUDITPOOL;
extern const QString CHECKPOINTENTERTIME;
extern const QString COPIEDFORCONNECTION;
extern const QString DATASETENTRY;
extern const QString DATASETS;
extern const QString DELETIONCHECKTIME;
extern const QString FAILEDONCE;
extern const QString FAMILYID;
extern const QString IJT;
extern const QString IJTSTATE;
extern const QString IJTVERSION;
extern const QString JOBPRIORITY;
extern const QString MASTER;
extern const QString METADATAEMAIL;
extern const QString METADATAEMAILTO;
extern const QString ORIGINALFILENAME;
extern const QString ORIGINALPATH;
extern const QString OUTPUTFILECOUNT;
extern const QString SUBMITINFO;
extern const QString USERDATAELEM;
extern const QString USERDATAKEY;
extern const QString USEREMAIL;
extern const QString USERFULLNAME;
extern const QString USERNAME;

// Occurrence records of job tickets.
VANDREL_EXPORT extern const QString OCCURRENCECONNECTIONTYPE;
VANDREL_EXPORT extern const QString OCCURRENCEDETECTED;
VANDREL_EXPORT extern const QString OCCURRENCEDUPLICATED;
VANDREL_EXPORT extern const QString OCCURRENCEFAILED;
VANDREL_EXPORT extern const QString OCCURRENCEMOVED;
VANDREL_EXPORT extern const QString OCCURRENCEPROCESSED;
VANDREL_EXPORT extern const QString OCCURRENCEPRODUCED;
extern const QString OCCURRENCE;
extern const QString OCC_ARGUMENT;
extern const QString ELEMENT;
extern const QString ELEMENTID;
extern const QString FLOW;
extern const QString FOLDER;
extern const QString OCCURRENCELIST;
extern const QString OCC_MODULE;
extern const QString OPERATION;
extern const QString ORIGIN;
extern const QString OUTELEMENT;
extern const QString OUTFILE;
extern const QString OUTFOLDER;
extern const QString SUCCESSLEVEL;
extern const QString TIME;
extern const QString TYPE;
extern const QString USER;

// Requests to the server and their answers.
VANDREL_EXPORT extern const QString RK_ABSOLUTE_FILE_PATH;
VANDREL_EXPORT extern const QString RK_APP_RELEASE_TYPE;
VANDREL_EXPORT extern const QString RK_APP_RELEASE_TYPE_NR;
VANDREL_EXPORT extern const QString RK_APP_UPDATE_NR;
VANDREL_EXPORT extern const QString RK_APP_VERSION;
VANDREL_EXPORT extern const QString RK_FILENAME;
VANDREL_EXPORT extern const QString RK_FILE_INFO;
VANDREL_EXPORT extern const QString RK_FILE_INFO_LIST;
VANDREL_EXPORT extern const QString RK_JOBS_COUNT;
VANDREL_EXPORT extern const QString RK_FOLDER_PATH;
VANDREL_EXPORT extern const QString RK_INCLUDE_HIDDEN;
VANDREL_EXPORT extern const QString RK_IS_DIR;
VANDREL_EXPORT extern const QString RK_JOB_PREFIX;
VANDREL_EXPORT extern const QString RK_LAST_MODIFIED;
VANDREL_EXPORT extern const QString RK_SUBFOLDER_LEVELS;
VANDREL_EXPORT extern const QString RK_LDAP_CONNECT_SETTINGS;
VANDREL_EXPORT extern const QString RK_LDAP_DISTINGUICHED_NAME;
VANDREL_EXPORT extern const QString RK_LDAP_EMAIL;
VANDREL_EXPORT extern const QString RK_LDAP_ERROR;
VANDREL_EXPORT extern const QString RK_LDAP_FULL_NAME;
VANDREL_EXPORT extern const QString RK_LDAP_INFO_LIST;
VANDREL_EXPORT extern const QString RK_LDAP_INTERRUPT_RESULT;
VANDREL_EXPORT extern const QString RK_LDAP_ITEM;
VANDREL_EXPORT extern const QString RK_LDAP_LOGON_NAME;
VANDREL_EXPORT extern const QString RK_LDAP_NAMING_CONTEXTS_CONFIGURATION;
VANDREL_EXPORT extern const QString RK_LDAP_NAMING_CONTEXTS_DEFAULT;
VANDREL_EXPORT extern const QString RK_LDAP_NAMING_CONTEXTS_SCHEMA;
VANDREL_EXPORT extern const QString RK_LDAP_OBJECT_TYPE;
VANDREL_EXPORT extern const QString RK_LDAP_QUERY_TYPE;
VANDREL_EXPORT extern const QString RK_LDAP_SEARCH_QUERY;
VANDREL_EXPORT extern const QString RK_PREFER_JOBS;
VANDREL_EXPORT extern const QString RK_REQUEST;
VANDREL_EXPORT extern const QString RK_REQUESTLIST;
VANDREL_EXPORT extern const QString RK_REQUEST_DATA;
VANDREL_EXPORT extern const QString RK_REQUEST_ID;
VANDREL_EXPORT extern const QString RK_REQUEST_RESULT;
VANDREL_EXPORT extern const QString RK_REQUEST_STATE;
VANDREL_EXPORT extern const QString RK_REQUEST_STATUS;
VANDREL_EXPORT extern const QString RK_REQUEST_TYPE;
VANDREL_EXPORT extern const QString RK_RESULT_ERROR;
VANDREL_EXPORT extern const QString RK_RESULT_SUCCESS;
VANDREL_EXPORT extern const QString RK_RESULT_WARNING;
VANDREL_EXPORT extern const QString RK_SEND_RESULT;
VANDREL_EXPORT extern const QString RK_SIZE;
VANDREL_EXPORT extern const QString RK_STATUSLIST;
VANDREL_EXPORT extern const QString RK_MARLOX_VERSION;

// Settings document.
VANDREL_EXPORT extern const QString UP_NAME;
VANDREL_EXPORT extern const QString UP_QSETTINGSKEY;
VANDREL_EXPORT extern const QString UP_TYPE;
VANDREL_EXPORT extern const QString UP_USERPREFERENCE;
VANDREL_EXPORT extern const QString UP_USERPREFERENCES;
VANDREL_EXPORT extern const QString UP_GROUP;

// Export and import of users, groups and access points.
VANDREL_EXPORT extern const QString UP_USER_ITEM;
VANDREL_EXPORT extern const QString UP_USER_NAME;
VANDREL_EXPORT extern const QString UP_GROUP_BUILD_IN;
VANDREL_EXPORT extern const QString UP_GROUP_LDAP;
VANDREL_EXPORT extern const QString UP_GROUP_MANAGER_ITEM;
VANDREL_EXPORT extern const QString UP_GROUP_MEMBER_ITEM;
VANDREL_EXPORT extern const QString UP_GROUP_NAME;
extern const QString FULLACCESS;
extern const QString NOACCESS;
extern const QString USR_USEREMAIL;
extern const QString USR_USERFULLNAME;
extern const QString USERHIDDEN;
extern const QString USERLDAP;
extern const QString USERFPASSWORD;
extern const QString USERRDACCESS;
extern const QString USERVIEWALLJOBS;
extern const QString USERVIEWMESSAGE;
extern const QString USERRUSHJOBS;
extern const QString USERJOBCLIENTACCESS;
extern const QString USERDASHBOARDACCESS;
extern const QString VIEWONLY;
extern const QString GROUPRDACCESS;
extern const QString GROUPVIEWALLJOBS;
extern const QString GROUPVIEWMESSAGE;
extern const QString GROUPRUSHJOBS;
extern const QString GROUPJOBCLIENTACCESS;

// Conditions with variables in their XML form.
extern const QString COMPARISONVALUE;
extern const QString CONDITION;
extern const QString ID;
extern const QString CONDITIONITEM;
extern const QString ITEMS;
extern const QString LEFTSIDEEXPRESSION;
extern const QString NAME;
extern const QString OPITEM;
extern const QString NUM;
extern const QString OPERATORS;
extern const QString PRECEDENCE;
extern const QString VALUE;
extern const QString VALUETYPE;
extern const QString VARIABLE;
extern const QString VARIABLEOPERATION;
extern const QString VARIABLETYPE;

// Variable depot.
extern const QString ARGUMENTS;
extern const QString DESCRIPTION;
extern const QString INDEXED;
extern const QString DEPRECATED;
extern const QString LIBRARIES;
extern const QString LIBRARYDEFINITIONS;
extern const QString LIBRARYENTRY;
extern const QString VD_NAME;
extern const QString READONLY;
extern const QString REQUIREDARGUMENTS;
extern const QString VD_TYPE;
extern const QString VARIABLEDEFINITIONS;
extern const QString VARIABLEDEPOT;
extern const QString VARIABLEENTRY;
extern const QString VARIABLESECTION;

// Metadata locations.
VANDREL_EXPORT extern const QString MD_DATASET;
VANDREL_EXPORT extern const QString MD_MODEL;
VANDREL_EXPORT extern const QString MD_XPATH_EXP;
VANDREL_EXPORT extern const QString MD_FILEFILTERS;

// Database data sources.
VANDREL_EXPORT extern const QString DB_DATACODEC;
VANDREL_EXPORT extern const QString DB_DESCRIPTION;
VANDREL_EXPORT extern const QString DB_DSN;
VANDREL_EXPORT extern const QString DB_NAME;
VANDREL_EXPORT extern const QString DB_PASSWORD;
VANDREL_EXPORT extern const QString DB_QUERYCODEC;
VANDREL_EXPORT extern const QString DB_USERNAME;

// XMP update rules.
VANDREL_EXPORT extern const QString RULE_GENERIC_LANG;
VANDREL_EXPORT extern const QString RULE_LOCATION_PATH;
VANDREL_EXPORT extern const QString RULE_NAME;
VANDREL_EXPORT extern const QString RULE_PRECISION;
VANDREL_EXPORT extern const QString RULE_SPECIFIC_LANG;
VANDREL_EXPORT extern const QString RULE_TYPE;
VANDREL_EXPORT extern const QString RULE_VALUE;

// Stored information of network volumes.
extern const QString FULLURL;

// Script package declarations.
VANDREL_EXPORT extern const QString EXTRA_PROPERTIES;

// Descriptions of flow elements and apps in the element pane, for the host processes.
VANDREL_EXPORT extern const QString EP_ALLOWUNINSTALL;
VANDREL_EXPORT extern const QString EP_APPLICATIONPATH;
VANDREL_EXPORT extern const QString EP_DESCRIPTION;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONAPPDISCOVERY;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONCOMPATIBILITY;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONCONNECTIONDETAILEDINFO;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONCONNECTIONDETAILEDINFOS;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONCONNECTIONS;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONDESCRIPTION;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONELEMENTDETAILEDINFO;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONELEMENTDETAILEDINFOS;
VANDREL_EXPORT extern const QString EP_DOCUMENTATIONSUPPORTINFO;
VANDREL_EXPORT extern const QString EP_ELEMENTVERSION;
VANDREL_EXPORT extern const QString EP_DYNAMIC;
VANDREL_EXPORT extern const QString EP_FLOWELEMENTS;
VANDREL_EXPORT extern const QString EP_GROUP;
VANDREL_EXPORT extern const QString EP_NAME;
VANDREL_EXPORT extern const QString EP_PLUGINAVAILABLE;
VANDREL_EXPORT extern const QString EP_PLUGINPROCESSING;
VANDREL_EXPORT extern const QString EP_PLUGINSETTABLE;
VANDREL_EXPORT extern const QString EP_SUBCATEGORY;
VANDREL_EXPORT extern const QString EP_SUBCATEGORYSEPARATOR;
VANDREL_EXPORT extern const QString EP_ISAPP;
VANDREL_EXPORT extern const QString EP_ISSIGNEDAPP;

// Dashboard data, for the host processes.
VANDREL_EXPORT extern const QString DASHBOARD_DATA;
VANDREL_EXPORT extern const QString DASHBOARD_ELEMENTID;
VANDREL_EXPORT extern const QString DASHBOARD_ELEMENTNAME;
VANDREL_EXPORT extern const QString DASHBOARD_FLOWID;
VANDREL_EXPORT extern const QString DASHBOARD_FLOWNAME;
VANDREL_EXPORT extern const QString DASHBOARD_ITEMID;
VANDREL_EXPORT extern const QString DASHBOARD_JOB;
VANDREL_EXPORT extern const QString DASHBOARD_JOBSTATUS;
VANDREL_EXPORT extern const QString DASHBOARD_LOGMESSAGE;
VANDREL_EXPORT extern const QString DASHBOARD_MESSAGE;
VANDREL_EXPORT extern const QString DASHBOARD_MODULE;
VANDREL_EXPORT extern const QString DASHBOARD_PATHINPJFOLDER;
VANDREL_EXPORT extern const QString DASHBOARD_PROCESS;
VANDREL_EXPORT extern const QString DASHBOARD_TIMESTAMP;
VANDREL_EXPORT extern const QString DASHBOARD_TRANSFER;

// Other constants for the host processes.
VANDREL_EXPORT extern const QString ABORT;
VANDREL_EXPORT extern const QString ACCEPT_JOBS;
VANDREL_EXPORT extern const QString ALERT;
VANDREL_EXPORT extern const QString ALLOWCLEANUP;
VANDREL_EXPORT extern const QString ARGUMENT;
VANDREL_EXPORT extern const QString ATTACHFILE;
VANDREL_EXPORT extern const QString ATTACHFILES;
VANDREL_EXPORT extern const QString AVAILABLEFOR;
VANDREL_EXPORT extern const QString BODYTEXT;
VANDREL_EXPORT extern const QString CHANNELID;
VANDREL_EXPORT extern const QString COMPRESSPASSWORD;
VANDREL_EXPORT extern const QString CONFIGURATORSCHANGED;
VANDREL_EXPORT extern const QString CONNECTION;
VANDREL_EXPORT extern const QString CONNECTIONID;
VANDREL_EXPORT extern const QString CONNECTIONTYPE;
VANDREL_EXPORT extern const QString CURRENTVERSION;
VANDREL_EXPORT extern const QString CUSTOMEXECUTIONMODE;
VANDREL_EXPORT extern const QString DEFAULTICONBODY;
VANDREL_EXPORT extern const QString DEFAULTSINJECTEDBODY;
VANDREL_EXPORT extern const QString DISPLAYDESCRIPTION;
VANDREL_EXPORT extern const QString ELEMENTNAME;
VANDREL_EXPORT extern const QString ENABLED;
VANDREL_EXPORT extern const QString ERROR_;
VANDREL_EXPORT extern const QString EXPORTFLOWFILENAME;
VANDREL_EXPORT extern const QString EXPORTFORMATVERSION;
VANDREL_EXPORT extern const QString EXTERNALAPPLICATION;
VANDREL_EXPORT extern const QString EXTERNALARGFOREDIT;
VANDREL_EXPORT extern const QString EXTERNALARGFORNEW;
VANDREL_EXPORT extern const QString SCRIPT_UPDATE;
VANDREL_EXPORT extern const QString FATAL;
VANDREL_EXPORT extern const QString FIELDNAME;
VANDREL_EXPORT extern const QString FILETYPE;
VANDREL_EXPORT extern const QString FILETYPES;
VANDREL_EXPORT extern const QString FLOWELEMENTS;
VANDREL_EXPORT extern const QString FONTS;
VANDREL_EXPORT extern const QString FORCEQUIT;
VANDREL_EXPORT extern const QString FUNCTIONSVBSCRIPT;
VANDREL_EXPORT extern const QString GENAPPKNOWN;
VANDREL_EXPORT extern const QString HOLDRELEASEDESCRIPTION;
VANDREL_EXPORT extern const QString INCLUDEATTACHEDADDRESSES;
VANDREL_EXPORT extern const QString INCLUDEATTACHEDBODYTEXT;
VANDREL_EXPORT extern const QString INVALIDATE_CACHE_ON_LOGIN;
VANDREL_EXPORT extern const QString INVALIDATE_CACHE_CONDITION;
VANDREL_EXPORT extern const QString LASTMODIFIED;
VANDREL_EXPORT extern const QString LOG;
VANDREL_EXPORT extern const QString MAXPROGRESSVALUE;
VANDREL_EXPORT extern const QString MESSAGE;
VANDREL_EXPORT extern const QString METADATAFIELDS;
VANDREL_EXPORT extern const QString MODULE;
VANDREL_EXPORT extern const QString PDFPROFILE;
VANDREL_EXPORT extern const QString PLUGIN;
VANDREL_EXPORT extern const QString PLUGINAVAILABLE;
VANDREL_EXPORT extern const QString PREVIOUSVERSION;
VANDREL_EXPORT extern const QString PROBLEMFILESFOLDERSCOPE;
VANDREL_EXPORT extern const QString PROCESSID;
VANDREL_EXPORT extern const QString PROCESSONLYTHESEFOLDERS;
VANDREL_EXPORT extern const QString PROCESSTHESEFOLDERS;
VANDREL_EXPORT extern const QString PRODUCTINFO;
VANDREL_EXPORT extern const QString PROGRESSINFO;
VANDREL_EXPORT extern const QString PROGRESSITEM;
VANDREL_EXPORT extern const QString PROGRESSVALUE;
VANDREL_EXPORT extern const QString QMFILEDATAITEM;
VANDREL_EXPORT extern const QString REMOVEUNIQUEPREFIX;
VANDREL_EXPORT extern const QString REQUIREATLEASTONE;
VANDREL_EXPORT extern const QString REQUIRESMARLOXHELPER;
VANDREL_EXPORT extern const QString SAFEMOVE;
VANDREL_EXPORT extern const QString SUBFOLDERLEVELS;
VANDREL_EXPORT extern const QString SUBMIT;
VANDREL_EXPORT extern const QString SUBMITRESULT;
VANDREL_EXPORT extern const QString SUCCESS;
VANDREL_EXPORT extern const QString MARLOXFLAVOUR;
VANDREL_EXPORT extern const QString MARLOXOS;
VANDREL_EXPORT extern const QString MARLOXRELEASETYPE;
VANDREL_EXPORT extern const QString MARLOXRELEASETYPENUMBER;
VANDREL_EXPORT extern const QString MARLOXRELEASEVERSIONNUMBER;
VANDREL_EXPORT extern const QString MARLOXUPDATEVERSIONNUMBER;
VANDREL_EXPORT extern const QString TRAFFICDATA;
VANDREL_EXPORT extern const QString TRAFFICDATAWITHLOG;
VANDREL_EXPORT extern const QString TRAFFICLOG;
VANDREL_EXPORT extern const QString TRAFFICTYPE;
VANDREL_EXPORT extern const QString VALIDATE;
VANDREL_EXPORT extern const QString VERSIONCHANGED;
VANDREL_EXPORT extern const QString WARNING;
VANDREL_EXPORT extern const QString LOG_RECORD;
VANDREL_EXPORT extern const QString ANCESTORNAMERULE;
VANDREL_EXPORT extern const QString FOLDERNAMERULE;
VANDREL_EXPORT extern const QString PARENTNAMERULE;

}  // namespace MXCore::XMLKey
