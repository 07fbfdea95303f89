#pragma once

#include "base/core/GName.h"

// The keys of action-list, profile and file dictionaries, interned once.
namespace GmActionListKeys {
extern const GName kType;
extern const GName kCreator;
extern const GName kVersion;
extern const GName kInfo;
extern const GName kData;
extern const GName kCosmetics;
extern const GName kIDWithinDatabase;
extern const GName kName;
extern const GName kAuthor;
extern const GName kCompany;
extern const GName kDescription;
extern const GName kLastChanged;
extern const GName kLastChanged2;
extern const GName kLastChanged3;
extern const GName kGlobalChangeInfo;
// The older lock form, in Info.
extern const GName kLockState;
extern const GName kPassword;
// The locked form.
extern const GName kElm;
extern const GName kEpw;
extern const GName kEal;
extern const GName kEmd5;
extern const GName kErl;
// The action ids that need major versions 2 and 3.
extern const GName kId100008;
extern const GName kId100009;
// Check entries, restrictions and embedded action lists of profiles.
extern const GName kOn;
extern const GName kRestrictions;
extern const GName kID;
extern const GName kEnabled;
extern const GName kItems;
extern const GName kActionListName;
extern const GName kRestrictionID;
// The file layout.
extern const GName kOrvanta;
extern const GName kQuenlor;
extern const GName kNextIDWithinDatabase;
extern const GName kActionListDatabase;
}  // namespace GmActionListKeys
