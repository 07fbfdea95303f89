#include "variables/engine/GvOperator.h"

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"

namespace GvIds {
const GName kEnvironmentDefault("com.orvanta.environment.default");
const GName kEnvironmentVariable("com.orvanta.environment.variable");
const GName kEnvironmentHost("com.orvanta.enviroment.marlox");
}  // namespace GvIds

GvOperator::GvOperator() = default;

// A clone has the same kind and settings, and a copy of the kept data: an
// operator of an unknown kind has no other settings.
GvOperator::GvOperator(const GvOperator& other)
    : keptData(other.keptData ? xmlCopyNode(other.keptData, 1) : nullptr),
      dataVersion(other.dataVersion),
      dataChanged(other.dataChanged),
      dataRead(other.dataRead) {}

GvOperator::~GvOperator() {
    if (keptData) xmlFreeNode(keptData);
}

GName GvOperator::GetEnvironmentID() const { return GvIds::kEnvironmentDefault; }

bool GvOperator::Validate() const { return false; }

void GvOperator::WriteData(_xmlTextWriter* writer, int32_t& version) { version = 1; }

bool GvOperator::ReadData(_xmlNode* element, int32_t version) { return version == 1; }

bool GvOperator::SetData(_xmlNode* element, int32_t version) {
    if (keptData) {
        xmlFreeNode(keptData);
        keptData = nullptr;
    }
    if (element) {
        keptData = xmlCopyNode(element, 1);
        dataChanged = false;
    }
    dataVersion = version;
    dataRead = ReadData(element, version);
    return dataRead;
}

void GvOperator::SetDataChanged() {
    dataChanged = true;
    dataRead = true;
}

void GvOperator::CheckWriterResult(int result) const {
    if (result < 0) throw GvException(GvMessage::kSaveError, GetID());
}

namespace {

const xmlChar* Chars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace

void GvOperator::WriteKeptElement(_xmlTextWriter* writer, _xmlNode* element) {
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        const xmlChar* value = attribute->children ? attribute->children->content : nullptr;
        CheckWriterResult(xmlTextWriterWriteAttribute(writer, attribute->name, value ? value : Chars("")));
    }
    for (xmlNode* child = element->children; child; child = child->next) {
        switch (child->type) {
            case XML_ELEMENT_NODE:
                CheckWriterResult(xmlTextWriterStartElement(writer, child->name));
                WriteKeptElement(writer, child);
                CheckWriterResult(xmlTextWriterEndElement(writer));
                break;
            case XML_TEXT_NODE:
                CheckWriterResult(
                    xmlTextWriterWriteString(writer, child->content ? child->content : Chars("")));
                break;
            case XML_CDATA_SECTION_NODE:
                CheckWriterResult(
                    xmlTextWriterWriteCDATA(writer, child->content ? child->content : Chars("")));
                break;
            case XML_COMMENT_NODE:
                CheckWriterResult(
                    xmlTextWriterWriteComment(writer, child->content ? child->content : Chars("")));
                break;
            default:
                throw GvException(GvMessage::kSaveError, GetID());
        }
    }
}

void GvOperator::WriteDataOrCopy(_xmlTextWriter* writer, int32_t& version) {
    if (!keptData || dataChanged) {
        WriteData(writer, version);
        return;
    }
    CheckWriterResult(xmlTextWriterSetIndent(writer, 0));
    WriteKeptElement(writer, keptData);
    version = dataVersion;
    CheckWriterResult(xmlTextWriterSetIndent(writer, 1));
    CheckWriterResult(xmlTextWriterSetIndentString(writer, Chars("")));
}

GvArguments::~GvArguments() = default;

GvEnvironment::~GvEnvironment() = default;

void GvEnvironment::Enter() {}

void GvEnvironment::Leave() {}

GName GvEnvironmentDefault::GetID() const { return GvIds::kEnvironmentDefault; }

std::unique_ptr<GvEnvironment> GvEnvironmentDefault::Clone() const {
    return std::make_unique<GvEnvironmentDefault>();
}

namespace {

GvEnvironmentRegistry* gEnvironmentRegistry = nullptr;

}  // namespace

void GvEnvironmentRegistry::Initialize() {
    if (!gEnvironmentRegistry) gEnvironmentRegistry = new GvEnvironmentRegistry;
}

void GvEnvironmentRegistry::Terminate() {
    delete gEnvironmentRegistry;
    gEnvironmentRegistry = nullptr;
}

GvEnvironmentRegistry* GvEnvironmentRegistry::GetInstance() { return gEnvironmentRegistry; }

void GvEnvironmentRegistry::Add(std::unique_ptr<GvEnvironment> prototype) {
    if (!prototype) return;
    GName id = prototype->GetID();
    prototypes.Set(id, std::move(prototype));
}

std::unique_ptr<GvEnvironment> GvEnvironmentRegistry::Create(const GName& id) const {
    const std::unique_ptr<GvEnvironment>* prototype = prototypes.Find(id);
    if (!prototype || !*prototype) return nullptr;
    return (*prototype)->Clone();
}

void GvEnvironmentMap::AddEnvironment(std::unique_ptr<GvEnvironment> environment) {
    if (!environment) return;
    GName id = environment->GetID();
    environments.Set(id, std::shared_ptr<GvEnvironment>(std::move(environment)));
}

GvEnvironment& GvEnvironmentMap::GetEnvironment(const GName& id) {
    if (std::shared_ptr<GvEnvironment>* found = environments.Find(id)) return **found;
    GvEnvironmentRegistry* registry = GvEnvironmentRegistry::GetInstance();
    std::unique_ptr<GvEnvironment> made = registry ? registry->Create(id) : nullptr;
    if (!made) throw GvException(GvMessage::kUnknownEnvironment, id);
    GName ownID = made->GetID();
    std::shared_ptr<GvEnvironment> shared(std::move(made));
    environments.Set(ownID, shared);
    // An environment filed under another id than asked for still serves
    // this evaluation.
    return *shared;
}

GvValue GvOperatorUnknown::Evaluate(GvEnvironment& environment, GvArguments& arguments) {
    throw GvException(GvMessage::kUnknownOperator, id);
}

std::unique_ptr<GvOperator> GvOperatorUnknown::Clone() const {
    return std::make_unique<GvOperatorUnknown>(*this);
}

bool GvOperatorUnknown::ReadData(_xmlNode* element, int32_t version) { return true; }
