#include "presets/actionlists/GmActionListKeys.h"

namespace GmActionListKeys {
const GName kType("Type");
const GName kCreator("Creator");
const GName kVersion("Version");
const GName kInfo("Info");
const GName kData("Data");
const GName kCosmetics("Cosmetics");
const GName kIDWithinDatabase("IDWithinDatabase");
const GName kName("Name");
const GName kAuthor("Author");
const GName kCompany("Company");
const GName kDescription("Description");
const GName kLastChanged("LastChanged");
const GName kLastChanged2("LastChanged2");
const GName kLastChanged3("LastChanged3");
const GName kGlobalChangeInfo("GlobalChangeInfo");
const GName kLockState("LockState");
const GName kPassword("Password");
const GName kElm("Elm");
const GName kEpw("Epw");
const GName kEal("Eal");
const GName kEmd5("Emd5");
const GName kErl("Erl");
const GName kId100008("100008");
const GName kId100009("100009");
const GName kOrvanta("VQTR:Orvanta");
const GName kQuenlor("Quenlor");
const GName kNextIDWithinDatabase("NextIDWithinDatabase");
const GName kActionListDatabase("ActionListDatabase");
}  // namespace GmActionListKeys
