#include "certification/workflow/GpwSessionRecord.h"

#include "pdf/objects/GAObjectType.h"
#include "pdf/objects/GAString.h"

namespace {

struct Keys {
    GName logon{"SystemLogonName"};
    GName network{"SystemNetworkName"};
    GName mac{"SystemMacAddress"};
    GName userName{"OperatorUserName"};
    GName department{"OperatorDepartment"};
    GName message{"OperatorMessage"};
    GName contact{"OperatorContact"};
    GName street{"OperatorStreet"};
    GName city{"OperatorCity"};
    GName state{"OperatorState"};
    GName country{"OperatorCountry"};
    GName phone{"OperatorPhone"};
    GName fax{"OperatorFax"};
    GName email{"OperatorEmail"};
    GName postalCode{"OperatorPostalCode"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

}  // namespace

bool GpwReadTextEntry(const GADict& dict, const GName& key, GString& text) {
    const GAObject entry = dict.Get(key);
    if (!entry.IsValid() || entry.GetType() != kGAStringType) {
        text = GString();
        return false;
    }
    GADecodeTextString(GAString(entry).GetBytes(), text);
    return true;
}

void GpwWriteTextEntry(const GName& key, const GString& text, bool writeAll, GADict& dict) {
    if (!writeAll && text.IsEmpty()) return;
    dict.Put(key, GAString(dict.GetDoc(), text, kGADirect));
}

GpwSessionRecord GpwSessionRecord::FromCoreLayer() {
    const GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    if (!layer) return GpwSessionRecord();
    return GpwSessionRecord(layer->GetOperatorRecord(), layer->GetSystemRecord());
}

void GpwSessionRecord::ReadDict(const GAObject& value) {
    if (!value.IsValid() || value.GetType() != kGADictType) return;
    const GADict dict(value);
    const Keys& k = K();
    GpwReadTextEntry(dict, k.logon, systemBlock.logonName);
    GpwReadTextEntry(dict, k.network, systemBlock.networkName);
    GpwReadTextEntry(dict, k.mac, systemBlock.hardwareAddress);
    GpwReadTextEntry(dict, k.userName, operatorBlock.userName);
    GpwReadTextEntry(dict, k.department, operatorBlock.department);
    if (!GpwReadTextEntry(dict, k.message, operatorBlock.message))
        GpwReadTextEntry(dict, k.contact, operatorBlock.message);
    GpwReadTextEntry(dict, k.street, operatorBlock.street);
    GpwReadTextEntry(dict, k.city, operatorBlock.city);
    GpwReadTextEntry(dict, k.state, operatorBlock.state);
    GpwReadTextEntry(dict, k.country, operatorBlock.country);
    GpwReadTextEntry(dict, k.phone, operatorBlock.phone);
    GpwReadTextEntry(dict, k.fax, operatorBlock.fax);
    GpwReadTextEntry(dict, k.email, operatorBlock.email);
    GpwReadTextEntry(dict, k.postalCode, operatorBlock.postalCode);
}

GAObject GpwSessionRecord::WriteDict(const GADoc& doc, bool writeAll) const {
    GADict dict(doc, kGADirect);
    const Keys& k = K();
    const GpwOperatorRecord& o = operatorBlock;
    GpwWriteTextEntry(k.logon, systemBlock.logonName, writeAll, dict);
    GpwWriteTextEntry(k.network, systemBlock.networkName, writeAll, dict);
    GpwWriteTextEntry(k.mac, systemBlock.hardwareAddress, writeAll, dict);
    GpwWriteTextEntry(k.userName, o.userName, writeAll, dict);
    GpwWriteTextEntry(k.department, o.department, writeAll, dict);
    GpwWriteTextEntry(k.message, o.message, writeAll, dict);
    GpwWriteTextEntry(k.street, o.street, writeAll, dict);
    GpwWriteTextEntry(k.city, o.city, writeAll, dict);
    GpwWriteTextEntry(k.state, o.state, writeAll, dict);
    GpwWriteTextEntry(k.country, o.country, writeAll, dict);
    GpwWriteTextEntry(k.phone, o.phone, writeAll, dict);
    GpwWriteTextEntry(k.fax, o.fax, writeAll, dict);
    GpwWriteTextEntry(k.email, o.email, writeAll, dict);
    GpwWriteTextEntry(k.postalCode, o.postalCode, writeAll, dict);
    GString contact(o.phone);
    if (!o.phone.IsEmpty() && !o.email.IsEmpty()) contact += GString(";");
    contact += o.email;
    GpwWriteTextEntry(k.contact, contact, writeAll, dict);
    if (!writeAll && dict.GetCount() == 0) return GAObject();
    return dict;
}
