#pragma once

#include <QString>

// Fixed texts of property values: editor keywords and their fixed values,
// condition operators, subtypes, value types and the boolean texts.
namespace MarloxSupportCommon::FieldValues {

// Editor keywords that have fixed values, and those fixed values.
extern const QString TEXT_ALLFILES;
extern const QString TEXT_ALLFOLDERS;
extern const QString TEXT_ALLOTHERFILES;
extern const QString TEXT_ALLOTHERFOLDERS;
extern const QString MARK_AUTOMANAGED;
extern const QString TEXT_AUTOMATIC;
extern const QString TEXT_CURRENT;
extern const QString TEXT_NEXT;
extern const QString TEXT_NOFILES;
extern const QString TEXT_NOFOLDERS;
extern const QString KW_ALL;
extern const QString KW_ALLFILES;
extern const QString KW_ALLFOLDERS;
extern const QString KW_ALLOTHER;
extern const QString KW_ALLOTHERFILES;
extern const QString KW_ALLOTHERFOLDERS;
extern const QString KW_AUTOMANAGED;
extern const QString KW_AUTOMATIC;
extern const QString KW_CURRENT;
extern const QString KW_DATAMODEL;
extern const QString KW_DEFAULT;
extern const QString KW_JOBNAME;
extern const QString KW_NEXT;
extern const QString KW_NO;
extern const QString KW_NOBOOL;
extern const QString KW_NOFILES;
extern const QString KW_NOFOLDERS;
extern const QString KW_NONE;
extern const QString KW_SYSTEMDATA;
extern const QString KW_USERDATA;
extern const QString TEXT_DEFAULT;
extern const QString VALUE_SYSTEMDATA;
extern const QString VALUE_USERDATA;
extern const QString MARK_DATAMODEL;
extern const QString MARK_JOBNAME;

// Operators of conditions.
extern const QString OP_CONTAINS;
extern const QString OP_EARLIERTHAN;
extern const QString OP_EARLIERTHANORTHESAME;
extern const QString OP_EQUALS;
extern const QString OP_GREATERTHAN;
extern const QString OP_GREATERTHANOREQUAL;
extern const QString OP_LATERTHAN;
extern const QString OP_LATERTHANORTHESAME;
extern const QString OP_LESSTHAN;
extern const QString OP_LESSTHANOREQUAL;
extern const QString OP_MATCHES;
extern const QString OP_DOESNOTCONTAIN;
extern const QString OP_NOTEMPTY;
extern const QString OP_NOTEQUALS;
extern const QString OP_DOESNOTMATCH;
extern const QString OP_DOESNOTSTARTWITH;
extern const QString OP_STARTSWITH;

// Editor keywords, subtypes and value-description types of property fields.
extern const QString EDITOR_HIDE;
extern const QString EDITOR_ASKPLUGIN;
extern const QString EDITOR_ASKPLUGIN2;
extern const QString EDITOR_CHOOSEFILE;
extern const QString EDITOR_CHOOSEFOLDER;
extern const QString EDITOR_CONDITIONWITHVAR;
extern const QString EDITOR_DBQUERY;
extern const QString EDITOR_DBCONNECTIONS;
extern const QString EDITOR_DBREQUEST;
extern const QString EDITOR_DESCRIPTION;
extern const QString EDITOR_DYNAMICLIST;
extern const QString EDITOR_EINFOEDIT;
extern const QString EDITOR_FILEPATTERNS;
extern const QString EDITOR_FILETYPE;
extern const QString EDITOR_FOLDERPATTERNS;
extern const QString EDITOR_GLOBALDATAFIELDSEDIT;
extern const QString EDITOR_HTML;
extern const QString EDITOR_INLINE;
extern const QString EDITOR_MAPEINFOEDIT;
extern const QString EDITOR_METADATAFIELDS;
extern const QString EDITOR_MLTEXTWITHVAR;
extern const QString EDITOR_PATTERNS;
extern const QString EDITOR_REGEXP;
extern const QString EDITOR_SCRIPTEXP;
extern const QString EDITOR_SCRIPTERMETADATAFIELDSEDIT;
extern const QString EDITOR_SELECTVARSET;
extern const QString EDITOR_SLTEXTWITHVAR;
extern const QString EDITOR_STRINGLIST;
extern const QString EDITOR_TYPES;
extern const QString EDITOR_UPDATEXMPRULES;
extern const QString EDITOR_USERDATAFIELDSEDIT;
extern const QString EDITOR_XMPPATHFROMEMBEDDEDDATASET;
extern const QString EDITOR_XPATHEXP;
extern const QString EDITOR_OAUTH;

// Value types of property fields.
extern const QString TYPE_BOOL;
extern const QString TYPE_DATE;
extern const QString TYPE_EINFO;
extern const QString TYPE_ENUM;
extern const QString TYPE_FOLDERFILTER;
extern const QString TYPE_NUMBER;
extern const QString TYPE_PASSWORD;
extern const QString TYPE_RATIONAL;
extern const QString TYPE_STRING;
extern const QString TYPE_TIME;

// Boolean texts.
extern const QString BOOL_NO;
extern const QString BOOL_FALSE;
extern const QString BOOL_TRUE;
extern const QString BOOL_YES;

// Types of the value descriptions that hold script expressions.
extern const QString SCRIPTTYPE_SCRIPTEXP;
extern const QString SCRIPTTYPE_NODEJSSCRIPTEXP;

}  // namespace MarloxSupportCommon::FieldValues
