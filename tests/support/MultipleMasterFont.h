#pragma once

// A small multiple-master Type 1 font for the tests, as text for t1asm.

#include <string>

#include "support/FontTestSupport.h"
#include "support/ToolTestSupport.h"

namespace fonttest {

// A multiple-master font of two masters on one axis (t1disasm syntax),
// whose glyph A blends its coordinates with othersubr 14.
inline const char* kMultipleMasterText = R"(%!PS-AdobeFont-1.0: TestMM 001.000
%%Title: TestMM
14 dict begin
/FontInfo 8 dict dup begin
/version (001.000) readonly def
/FullName (Test MM) readonly def
/FamilyName (Test MM) readonly def
/Weight (All) readonly def
/ItalicAngle 0 def
/isFixedPitch false def
/BlendDesignPositions [[0] [1]] def
/BlendDesignMap [[[100 0] [900 1]]] def
/BlendAxisTypes [/Weight] def
end readonly def
/FontName /TestMM def
/Encoding StandardEncoding def
/PaintType 0 def
/FontType 1 def
/FontMatrix [0.001 0 0 0.001 0 0] readonly def
/WeightVector [0.5 0.5] def
/$Blend {0.5 mul add} bind def
/Blend 3 dict dup begin
/FontBBox {{0 0} {0 0} {600 800} {700 700}} def
/Private 14 dict def
/FontInfo 14 dict def
end readonly def
/FontBBox {0 0 650 700} readonly def
currentdict end
currentfile eexec
dup /Private 10 dict dup begin
/RD{string currentfile exch readstring pop}executeonly def
/ND{noaccess def}executeonly def
/NP{noaccess put}executeonly def
/BlueValues [-10 0 700 710] def
/MinFeature{16 16}def
/password 5839 def
/Subrs 4 array
dup 0 {
	3 0 callothersubr
	pop
	pop
	setcurrentpoint
	return
	} NP
dup 1 {
	0 1 callothersubr
	return
	} NP
dup 2 {
	0 2 callothersubr
	return
	} NP
dup 3 {
	return
	} NP
ND
2 index /CharStrings 3 dict dup begin
/.notdef {
	0 500 hsbw
	endchar
	} ND
/A {
	20 600 hsbw
	0 0 rmoveto
	300 100 2 14 callothersubr
	pop
	700 -100 2 14 callothersubr
	pop
	rlineto
	300 200 2 14 callothersubr
	pop
	-700 100 2 14 callothersubr
	pop
	rlineto
	closepath
	endchar
	} ND
/space {
	0 250 hsbw
	endchar
	} ND
end
end
readonly put
noaccess put
dup /FontName get exch definefont pop
mark currentfile closefile
cleartomark
)";

// The font assembled into folder as mm.pfb; its path, empty (a failure
// under CI) without t1asm.
inline std::string WriteMultipleMasterFont(const std::string& folder) {
    if (!tooltest::RequireTool("t1asm")) return std::string();
    WriteBytes(folder + "/mm.txt", kMultipleMasterText);
    const std::string path = folder + "/mm.pfb";
    std::string out;
    if (!tooltest::RunTool("t1asm -b '" + folder + "/mm.txt' '" + path + "'", out)) return std::string();
    return path;
}

}  // namespace fonttest
