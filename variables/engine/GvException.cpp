#include "variables/engine/GvException.h"

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/io/GStringFileManager.h"
#include "variables/engine/GvErrorCodes.h"

GvException::GvException(int32_t code) : GException(code), message(code) {}

GvException::GvException(int32_t code, const GString& argument) : GException(code), message(code) {
    message.AddStringArgument(argument);
}

GvException::GvException(int32_t code, const GString& first, const GString& second)
    : GException(code), message(code) {
    message.AddStringArgument(first);
    message.AddStringArgument(second);
}

GvException::GvException(int32_t code, const GName& argument) : GException(code), message(code) {
    const GBuffer& text = argument.GetText();
    message.AddStringArgument(GString::FromUTF8(text.GetData(), text.GetLength()));
}

GvException::GvException(int32_t code, const GLocalizedString& nested) : GException(code), message(code) {
    message.AddMessageArgument(nested);
}

GvException::GvException(const GLocalizedString& message)
    : GException(message.GetStringID()), message(message) {}

GLocalizedString GvException::GetMessage() const { return message; }

namespace {

using Row = GStringFileManager::StringRow;

const Row kMessages[] = {
    {4380000, "%1: %2"},
    {4380001, "variable used recursively: %1"},
    {4380002, "configuration not complete"},
    {4380003, "variable used in its own definition"},
    {4380004, "undefined variable %1"},
    {4380005, "This variable uses the unknown variable type \"%1\" and cannot be edited."},
    {4380010, "Job Ticket"},
    {4380011, "Text with Variables"},
    {4380012, "Script Expression"},
    {4380100, "There is no applied Variable Set."},
    {4380101, "The Variable Set '%1' does not contain a variable named '%2'."},
    {4380102,
     "This variable is not fully supported by this version of the software.\nThe environment '%1' is "
     "unknown."},
    {4380103,
     "This variable is not fully supported by this version of the software.\nThe operator '%1' is unknown."},
    {4380104, "Error while evaluating variable '%1'."},
    {4380105, "Javascript error: %1."},
    {4380106, "None of the conditions in '%1' are met."},
    {4380107, "None of the conditions are met for variable '%1'."},
    {4380108, "%1"},
    {4380109, "Operator graph has more than one root."},
    {4380110, "Operator graph has cycli."},
    {4380111, "Infinite recursion while evaluating '%1'."},
    {4380112, "Error while saving operator named '%1'."},
    {4380113, "Missing parameters while evaluating '%1'."},
    {4380114, "Unsupported parameters while evaluating '%1'."},
    {4380115, "Unsupported unit type: %1."},
    {4380116, "Error while evaluating variable: invalid regular expression."},
    {4380117, "Error while evaluating variable: divide by zero."},
    {4380118, "Multiple of"},
    {4380119, "Multiply"},
    {4380120, "Add"},
    {4380121, "Subtract"},
    {4380122, "Divide"},
    {4380123, "Modulo"},
    {4380130, "Incorrect dimensions for variable of type Length."},
    {4380131, "Incorrect dimensions for calculation."},
    {4380132, "Expression has syntax error for variable '%1'."},
    {4380133, "Expression has syntax error."},
    {4380150, "XML environment has invald parameter count."},
    {4380151, "Error while parsing XML."},
    {4380152, "Error while parsing XML: %1."},
    {4380153, "The XPath doesn't refer to a value."},
    {4380154, "The XPath refers to multiple values."},
    {4380155, "Source file for external XML was not specified."},
    {4380156, "Could not find source file for external XML: %1."},
    {4380157, "Source file for document XMP was not specified."},
    {4380158, "Could not find source file for document XMP: %1."},
    {4380159, "Unsupported XML source type: %1."},
    {4380200, "New Variable"},
    {4380201, "copy"},
    {4380300,
     "This variable has settings not supported by this version of the software. These may be removed when "
     "saving."},
};

static_assert(sizeof(kMessages) / sizeof(Row) == GvMessage::kTableCount);

}  // namespace

void GvException::RegisterMessages() {
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kMessages, GvMessage::kTableCount, false);
}
