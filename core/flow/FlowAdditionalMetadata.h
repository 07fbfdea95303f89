#pragma once

#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"

class QDomDocument;
class QDomElement;

namespace MXCore {

// One entry of the flows pane: a flow (key: its name) or a group (key: its
// id) with its entries.
struct VANDREL_EXPORT FlowAdditionalMetadataItem {
    QString key;
    QString name;
    QString description;
    bool selected = false;
    bool expanded = false;
    QString marker;
    bool isGroup = false;
    QList<FlowAdditionalMetadataItem> children;
};

// The flows-pane layout document: how the host groups, marks and opens the
// flows of a server. Reading raises the process-wide group-id counter to the
// highest id read, so ids handed out later never collide with them.
class VANDREL_EXPORT FlowAdditionalMetadata {
public:
    // Reads the layout; a text that does not parse leaves no items. Flat
    // reading lists every flow of every group, and no group.
    FlowAdditionalMetadata(const QString& layoutXml, bool flat);
    // A tree the host built, to be written.
    explicit FlowAdditionalMetadata(const QList<FlowAdditionalMetadataItem>& items);

    // Appends the entries of the layout text (the list is not cleared
    // first); false when it does not parse.
    bool LoadItems();
    bool LoadItems(const QDomElement& parent, QList<FlowAdditionalMetadataItem>& items);

    // The next group id of this process.
    static int GenerateGroupID();

    QString SaveItemsToString() const;
    bool SaveItem(QDomDocument& document, QDomElement& parent, const FlowAdditionalMetadataItem& item) const;

    QList<FlowAdditionalMetadataItem> GetItems() const;
    // The entry of that flow, depth first; a value-initialised item when
    // there is none.
    FlowAdditionalMetadataItem GetFlowMetadata(const QString& flowName) const;
    FlowAdditionalMetadataItem GetFlowMetadata(const QString& flowName,
                                               const QList<FlowAdditionalMetadataItem>& items) const;

private:
    bool LoadItems(const QDomElement& parent, QList<FlowAdditionalMetadataItem>& items, int depth);

    QList<FlowAdditionalMetadataItem> mItems;
    QString mXml;
    bool mFlat = false;
};

}  // namespace MXCore
