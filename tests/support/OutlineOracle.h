#pragma once

// What qpdf and mutool read of a saved file's outline, for the bookmark
// tests.

#include <string>

#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace outlineoracle {

// Checks the outline of the file through qpdf's object dump: every item's
// Parent is the item whose First..Last chain holds it, Prev and Next mirror
// each other, and every item with children holds the number of its visible
// descendants in Count (negative when closed), an item without children no
// Count (or 0). Prints "ok", or one line per fault. Empty when qpdf or
// python3 is missing.
inline std::string CheckCounts(const std::string& path, const std::string& scratchFolder) {
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return "";
    const std::string script = scratchFolder + "/counts.py";
    filetest::WriteFile(
        script,
        "import json, sys\n"
        "objs = json.load(sys.stdin)['qpdf'][1]\n"
        "def val(ref):\n"
        "    return objs['obj:' + ref]['value'] if isinstance(ref, str) and ref.endswith(' R') "
        "else ref\n"
        "root_ref = val(objs['trailer']['value']['/Root']).get('/Outlines')\n"
        "faults = []\n"
        "def children(ref):\n"
        "    d = val(ref); out = []; c = d.get('/First'); seen = set()\n"
        "    while c is not None and c not in seen:\n"
        "        seen.add(c); out.append(c); c = val(c).get('/Next')\n"
        "    if out and d.get('/Last') != out[-1]: faults.append(ref + ' Last is not the chain end')\n"
        "    return out\n"
        "visible = {}\n"
        "order = []; stack = [root_ref] if root_ref else []\n"
        "while stack:\n"
        "    r = stack.pop(); order.append(r)\n"
        "    for c in children(r):\n"
        "        if val(c).get('/Parent') != r: faults.append(c + ' Parent is not ' + r)\n"
        "        stack.append(c)\n"
        "for r in reversed(order):\n"
        "    d = val(r); kids = children(r); prev = None\n"
        "    for c in kids:\n"
        "        if val(c).get('/Prev') != prev: faults.append(c + ' Prev is wrong')\n"
        "        prev = c\n"
        "    n = sum(1 + (visible[c] if val(c).get('/Count', 0) >= 0 else 0) for c in kids)\n"
        "    visible[r] = n\n"
        "    count = d.get('/Count', 0)\n"
        "    want = n if count >= 0 or r == root_ref else -n\n"
        "    if count != want: faults.append(r + ' Count %s, want %s' % (count, want))\n"
        "print('\\n'.join(faults) if faults else 'ok')\n");
    return tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "' | python3 '" + script +
                                "' 2>&1");
}

// The outline as qpdf's outline reader gives it, one line per item in
// order: depth (1 for the root's children), title, "open" or "closed", and
// the destination's page (from 1) and view name, or "-".
inline std::string QpdfOutline(const std::string& path, const std::string& scratchFolder) {
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return "";
    const std::string script = scratchFolder + "/outline.py";
    filetest::WriteFile(script,
                        "import json, sys\n"
                        "items = json.load(sys.stdin)['outlines']\n"
                        "stack = [(1, i) for i in reversed(items)]\n"
                        "while stack:\n"
                        "    depth, item = stack.pop()\n"
                        "    d = item['dest']\n"
                        "    dest = '%s %s' % (item['destpageposfrom1'], d[1]) if d else '-'\n"
                        "    print(depth, item['title'], 'open' if item['open'] else 'closed', dest)\n"
                        "    stack.extend((depth + 1, k) for k in reversed(item['kids']))\n");
    return tooltest::RunCommand("qpdf --json=2 --json-key=outlines '" + path + "' | python3 '" + script +
                                "' 2>&1");
}

// mutool's outline listing as "depth title mark" lines, the mark "+" for a
// closed item with children, "-" for an open one and "|" for a leaf.
inline std::string MutoolOutline(const std::string& path, const std::string& scratchFolder) {
    if (!tooltest::RequireTool("mutool") || !tooltest::RequireTool("python3")) return "";
    const std::string script = scratchFolder + "/mutool.py";
    filetest::WriteFile(script,
                        "import sys\n"
                        "for line in sys.stdin.read().splitlines():\n"
                        "    if not line or line[0] not in '+-|': continue\n"
                        "    mark, rest = line[0], line[1:]\n"
                        "    depth = len(rest) - len(rest.lstrip('\\t'))\n"
                        "    title = rest.lstrip('\\t').split('\\t')[0].strip('\"')\n"
                        "    print(depth, title, mark)\n");
    return tooltest::RunCommand("mutool show '" + path + "' outline 2>/dev/null | python3 '" + script +
                                "' 2>&1");
}

}  // namespace outlineoracle
