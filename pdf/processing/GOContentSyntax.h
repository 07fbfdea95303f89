#pragma once

#include <cstdint>
#include <string_view>

class GAObject;
class GBuffer;

// The bytes of generated content streams. Every operator ends its line;
// each operand before it ends with a blank; the strings that start with a
// blank follow a name, which has no blank of its own.
namespace GOContentOps {
inline constexpr std::string_view kSave = "q\n";
inline constexpr std::string_view kRestore = "Q\n";
inline constexpr std::string_view kBeginText = "BT\n";
inline constexpr std::string_view kEndText = "ET\n";
inline constexpr std::string_view kBeginMarkedProperties = "BDC\n";
inline constexpr std::string_view kBeginMarked = "BMC\n";
inline constexpr std::string_view kEndMarked = "EMC\n";
inline constexpr std::string_view kMarkProperties = "DP\n";
inline constexpr std::string_view kMark = "MP\n";
inline constexpr std::string_view kClipEvenOdd = "W*\nn\n";
inline constexpr std::string_view kClipNonZero = "W\nn\n";
inline constexpr std::string_view kMoveTo = "m\n";
inline constexpr std::string_view kLineTo = "l\n";
inline constexpr std::string_view kCurveV = "v\n";
inline constexpr std::string_view kCurveY = "y\n";
inline constexpr std::string_view kCurveTo = "c\n";
inline constexpr std::string_view kRectangle = "re\n";
inline constexpr std::string_view kClosePath = "h\n";
inline constexpr std::string_view kStroke = "S\n";
inline constexpr std::string_view kEndPath = "n\n";
inline constexpr std::string_view kFillStrokeEvenOdd = "B*\n";
inline constexpr std::string_view kFillEvenOdd = "f*\n";
inline constexpr std::string_view kFillStroke = "B\n";
inline constexpr std::string_view kFill = "f\n";
inline constexpr std::string_view kFont = "Tf\n";
inline constexpr std::string_view kTextMatrix = "Tm\n";
inline constexpr std::string_view kShowArrayEnd = "] TJ\n";
inline constexpr std::string_view kCharSpacing = "Tc\n";
inline constexpr std::string_view kWordSpacing = "Tw\n";
inline constexpr std::string_view kHorizontalScaling = "Tz\n";
inline constexpr std::string_view kLeading = "TL\n";
inline constexpr std::string_view kRise = "Ts\n";
inline constexpr std::string_view kRenderMode = " Tr\n";
inline constexpr std::string_view kDo = " Do\n";
inline constexpr std::string_view kBeginInlineImage = "BI\n";
inline constexpr std::string_view kEndInlineImage = "\nEI\n";
inline constexpr std::string_view kInlineImageData = "ID";
inline constexpr std::string_view kLineFeed = "\n";
inline constexpr std::string_view kBeginCompatibility = "BX\n";
inline constexpr std::string_view kEndCompatibility = "EX\n";
inline constexpr std::string_view kShading = " sh\n";
inline constexpr std::string_view kGlyphBox = "d1\n";
inline constexpr std::string_view kGlyphWidth = "d0\n";
inline constexpr std::string_view kStrokeCMYK = "K\n";
inline constexpr std::string_view kFillCMYK = "k\n";
inline constexpr std::string_view kStrokeRGB = "RG\n";
inline constexpr std::string_view kFillRGB = "rg\n";
inline constexpr std::string_view kStrokeGray = "G\n";
inline constexpr std::string_view kFillGray = "g\n";
inline constexpr std::string_view kStrokeSpace = " CS\n";
inline constexpr std::string_view kFillSpace = " cs\n";
inline constexpr std::string_view kStrokeColor = "SC\n";
inline constexpr std::string_view kFillColor = "sc\n";
inline constexpr std::string_view kStrokeColorN = "SCN\n";
inline constexpr std::string_view kFillColorN = "scn\n";
inline constexpr std::string_view kStrokePattern = " SCN\n";
inline constexpr std::string_view kFillPattern = " scn\n";
inline constexpr std::string_view kConcat = "cm\n";
inline constexpr std::string_view kIntent = " ri\n";
inline constexpr std::string_view kLineWidth = "w\n";
inline constexpr std::string_view kLineCap = "J\n";
inline constexpr std::string_view kLineJoin = "j\n";
inline constexpr std::string_view kMiterLimit = "M\n";
inline constexpr std::string_view kDash = "d\n";
inline constexpr std::string_view kFlatness = "i\n";
inline constexpr std::string_view kExtGState = " gs\n";
inline constexpr std::string_view kPostScript = " PS\n";
inline constexpr std::string_view kBlankSlash = " /";
inline constexpr std::string_view kZero = "0 ";
inline constexpr std::string_view kTranslationOnly = "1 0 0 1 ";
inline constexpr std::string_view kDeviceCMYKName = "/DeviceCMYK";
inline constexpr std::string_view kDeviceRGBName = "/DeviceRGB";
inline constexpr std::string_view kDeviceGrayName = "/DeviceGray";
inline constexpr std::string_view kPatternName = "/Pattern";
}  // namespace GOContentOps

namespace GOContentSyntax {

void Append(GBuffer& out, std::string_view bytes);
// A number as GBuffer::FormatReal writes it, then a blank when asked;
// scratch holds the text afterwards.
void AppendReal(GBuffer& out, GBuffer& scratch, double value, bool blank = true);
// value as FormatReal writes it where that lies within tolerance, else
// the decimal with the fewest decimals that does, never in exponent form;
// 0 for a value within tolerance of 0. Then a blank when asked; scratch
// holds the text afterwards.
void AppendCloseReal(GBuffer& out, GBuffer& scratch, double value, double tolerance, bool blank = true);
// A whole number in decimal.
void AppendInteger(GBuffer& out, int64_t value, bool blank = true);
// A literal string: bytes below 0x20 as a backslash and three octal
// digits, "(", ")" and the backslash escaped, every other byte as it is.
void AppendString(GBuffer& out, const GBuffer& bytes);
// "/" and the name with its delimiters, white space and bytes outside
// "!" to "~" escaped, so that any name stays one token.
void AppendName(GBuffer& out, const GBuffer& name);
// An object in the inline layout of the object writer.
void AppendInlineObject(GBuffer& out, const GAObject& object);

}  // namespace GOContentSyntax
