#pragma once

// What qpdf --json reads in a saved file, for the oracle checks of the
// content model's tests.

#include <string>

#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace qpdfjson {

// The ExtGState entries of the first page's resources as qpdf reads them,
// one line "name number" each (number 0 for a direct value), sorted, then
// a line "extgstates N" with the number of ExtGState dictionaries in the
// file. Empty when qpdf or python3 is missing or fails.
inline std::string ExtGStates(const std::string& path, const std::string& scratchFolder) {
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return "";
    const std::string script = scratchFolder + "/extgstates.py";
    filetest::WriteFile(
        script,
        "import json, re, sys\n"
        "objs = json.load(sys.stdin)['qpdf'][1]\n"
        "def get(v):\n"
        "    if isinstance(v, str) and re.fullmatch(r'\\d+ \\d+ R', v): return objs['obj:' + v]['value']\n"
        "    return v\n"
        "root = get(objs['trailer']['value']['/Root'])\n"
        "page = get(get(root['/Pages'])['/Kids'][0])\n"
        "gs = get(get(page['/Resources'])['/ExtGState'])\n"
        "for name in sorted(gs):\n"
        "    v = gs[name]\n"
        "    n = v.split()[0] if isinstance(v, str) and v.endswith(' R') else '0'\n"
        "    print(name[1:], n)\n"
        "count = sum(1 for o in objs.values() if isinstance(o.get('value'), dict)\n"
        "            and o['value'].get('/Type') == '/ExtGState')\n"
        "print('extgstates', count)\n");
    return tooltest::RunCommand("qpdf --json --json-key=qpdf '" + path + "' | python3 '" + script + "' 2>&1");
}

// The value of one object of the file by number, as qpdf's JSON writes it.
inline std::string Object(const std::string& path, int number, const std::string& scratchFolder) {
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return "";
    const std::string script = scratchFolder + "/object.py";
    filetest::WriteFile(script,
                        "import json, sys\n"
                        "objs = json.load(sys.stdin)['qpdf'][1]\n"
                        "print(json.dumps(objs['obj:' + sys.argv[1] + ' 0 R']['value'], sort_keys=True))\n");
    return tooltest::RunCommand("qpdf --json --json-key=qpdf '" + path + "' | python3 '" + script + "' " +
                                std::to_string(number) + " 2>&1");
}

}  // namespace qpdfjson
