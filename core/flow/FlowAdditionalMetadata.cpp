#include "core/flow/FlowAdditionalMetadata.h"

#include <QDomDocument>
#include <QDomElement>
#include <atomic>

#include "core/fields/FieldValues.h"
#include "core/vocabulary/XMLKey.h"
#include "core/xml/BoundedXml.h"

namespace MXCore {

namespace {

namespace Key = XMLKey;
using MarloxSupportCommon::FieldValues::BOOL_NO;
using MarloxSupportCommon::FieldValues::BOOL_YES;

// The highest group id seen or handed out in this process; atomic, so
// layouts read on two threads never give two groups one id.
std::atomic<int> gFlowGroupIDCounter{0};

// Deeper layouts are refused before the DOM is built (it recurses).
constexpr int kMaxDepth = 256;

QString YesNo(bool flag) { return flag ? BOOL_YES : BOOL_NO; }

void RaiseCounterTo(int id) {
    int seen = gFlowGroupIDCounter.load();
    while (seen < id && !gFlowGroupIDCounter.compare_exchange_weak(seen, id)) {
    }
}

const FlowAdditionalMetadataItem* FindFlow(const QString& flowName,
                                           const QList<FlowAdditionalMetadataItem>& items) {
    for (const FlowAdditionalMetadataItem& item : items) {
        if (!item.isGroup) {
            if (item.key == flowName) return &item;
        } else if (const FlowAdditionalMetadataItem* found = FindFlow(flowName, item.children)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

FlowAdditionalMetadata::FlowAdditionalMetadata(const QString& layoutXml, bool flat)
    : mXml(layoutXml), mFlat(flat) {
    LoadItems();
}

FlowAdditionalMetadata::FlowAdditionalMetadata(const QList<FlowAdditionalMetadataItem>& items)
    : mItems(items) {}

bool FlowAdditionalMetadata::LoadItems() {
    QDomDocument document;
    if (!BoundedXml::ParseDom(document, mXml, false, nullptr, XmlLimits{kMaxDepth})) return false;
    return LoadItems(document.documentElement(), mItems, 0);
}

bool FlowAdditionalMetadata::LoadItems(const QDomElement& parent, QList<FlowAdditionalMetadataItem>& items) {
    return LoadItems(parent, items, 0);
}

bool FlowAdditionalMetadata::LoadItems(const QDomElement& parent, QList<FlowAdditionalMetadataItem>& items,
                                       int depth) {
    if (depth > kMaxDepth) return true;
    for (QDomElement element = parent.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        const QString tag = element.tagName();
        const bool group = tag == Key::FP_GROUP;
        if (!group && tag != Key::FP_FLOW) continue;
        if (group && mFlat) {
            LoadItems(element, items, depth + 1);
            continue;
        }
        FlowAdditionalMetadataItem item;
        item.isGroup = group;
        if (group) {
            item.key = element.attribute(Key::ID);
            if (item.key.isEmpty()) {
                item.key = QString::number(GenerateGroupID());
            } else {
                bool ok = false;
                const int id = item.key.toInt(&ok);
                if (ok) RaiseCounterTo(id);
            }
        } else {
            item.key = element.text();
        }
        item.name = element.attribute(Key::NAME);
        item.description = element.attribute(Key::FP_DESCRIPTION);
        item.marker = element.attribute(Key::MARKER);
        item.selected = element.attribute(Key::SELECTED) == BOOL_YES;
        item.expanded = element.attribute(Key::EXPANDED) == BOOL_YES;
        if (group) LoadItems(element, item.children, depth + 1);
        items.append(item);
    }
    return true;
}

int FlowAdditionalMetadata::GenerateGroupID() { return ++gFlowGroupIDCounter; }

QString FlowAdditionalMetadata::SaveItemsToString() const {
    QDomDocument document;
    QDomElement root = document.createElement(Key::FP_FLOWSPANELAYOUT);
    document.appendChild(root);
    for (const FlowAdditionalMetadataItem& item : mItems) SaveItem(document, root, item);
    return document.toString(1);
}

bool FlowAdditionalMetadata::SaveItem(QDomDocument& document, QDomElement& parent,
                                      const FlowAdditionalMetadataItem& item) const {
    if (item.isGroup) {
        QDomElement group = document.createElement(Key::FP_GROUP);
        group.setAttribute(Key::ID, item.key);
        group.setAttribute(Key::NAME, item.name);
        group.setAttribute(Key::EXPANDED, YesNo(item.expanded));
        group.setAttribute(Key::SELECTED, YesNo(item.selected));
        group.setAttribute(Key::FP_DESCRIPTION, item.description);
        parent.appendChild(group);
        for (const FlowAdditionalMetadataItem& child : item.children) SaveItem(document, group, child);
    } else {
        QDomElement flow = document.createElement(Key::FP_FLOW);
        flow.setAttribute(Key::SELECTED, YesNo(item.selected));
        if (!item.marker.isEmpty()) flow.setAttribute(Key::MARKER, item.marker);
        flow.appendChild(document.createTextNode(item.key));
        parent.appendChild(flow);
    }
    return true;
}

QList<FlowAdditionalMetadataItem> FlowAdditionalMetadata::GetItems() const { return mItems; }

FlowAdditionalMetadataItem FlowAdditionalMetadata::GetFlowMetadata(const QString& flowName) const {
    return GetFlowMetadata(flowName, mItems);
}

FlowAdditionalMetadataItem FlowAdditionalMetadata::GetFlowMetadata(
    const QString& flowName, const QList<FlowAdditionalMetadataItem>& items) const {
    const FlowAdditionalMetadataItem* found = FindFlow(flowName, items);
    return found ? *found : FlowAdditionalMetadataItem();
}

}  // namespace MXCore
