// Check entries of profiles: turning checks on and off by version, their
// restrictions and items, each result beside a profile python3 wrote by
// hand, and the conversion to the version-3 layout beside a hand-written
// version-3 profile, compared key by key through qpdf's JSON.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActionListTestSupport.h"
#include "base/core/GArray.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "presets/actionlists/GmProfile.h"
#include "presets/actionlists/GmProfileFile.h"

namespace {

using actiontest::ActionListTest;

// python3: the Data entries of the profile in a file, references
// resolved, and a comparison of two such files entry by entry.
const char* const kPythonData = R"PY(
def profile_data(path):
    objects = qpdf_objects(path)
    root = resolve(objects, objects["trailer"]["value"]["/Root"])
    orvanta = resolve(objects, root["/VQTR:Orvanta"])
    key = next(k for k in ["/JobProfile4", "/JobProfile3", "/JobProfile2", "/JobProfile"] if k in orvanta)
    profile = resolve(objects, orvanta[key])
    def deep(v):
        v = resolve(objects, v)
        if isinstance(v, dict):
            return {k: deep(x) for k, x in v.items()}
        if isinstance(v, list):
            return [deep(x) for x in v]
        return v
    return deep(profile["/Data"])

def compare(ours, hand):
    a = profile_data(ours)
    b = profile_data(hand)
    bad = [k for k in sorted(set(a) | set(b)) if a.get(k) != b.get(k)]
    for k in bad:
        print(k, "ours", a.get(k), "hand", b.get(k))
    if not bad:
        print("same")
)PY";

class GmProfileChecksTest : public ActionListTest {
protected:
    GmProfileChecksTest() : ActionListTest("profilechecks") {}

    static void SetOn(GmProfile& p, int32_t id, const char* text) {
        GADict check = p.GetCheck(id, true);
        check.Put("On", GAString(p.GetDict().GetDoc(), GString(text), kGADirect));
    }
};

struct CheckRow {
    int32_t version;
    const char* what;
    std::function<void(GmProfile&, int32_t)> setup;
    std::function<void(GmProfile&, int32_t)> change;
    // The entry afterwards in PDF syntax; empty for no entry.
    const char* entry;
    bool on;
    bool touched;
};

// Starts a check that is on, with n restrictions 10, 11, ... (all enabled).
std::function<void(GmProfile&, int32_t)> OnWith(int n) {
    return [n](GmProfile& p, int32_t id) {
        GADict check = p.GetCheck(id, true);
        check.Put("On", GAString(p.GetDict().GetDoc(), GString("1"), kGADirect));
        for (int k = 0; k < n; ++k) p.AddRestriction(id, 10 + k);
    };
}

std::function<void(GmProfile&, int32_t)> Turn(bool on) {
    return [on](GmProfile& p, int32_t id) { p.SetCheckOn(id, on); };
}

void Nothing(GmProfile&, int32_t) {}

std::vector<CheckRow> CheckRows() {
    std::vector<CheckRow> rows;
    // Turning on and off: "On" under version 3, the restrictions' flags
    // under the others; a check without restrictions stays as it is there.
    for (int32_t v : {1, 2, 3, 4}) {
        const bool three = v == 3;
        rows.push_back({v, "on, 0 restrictions", OnWith(0), Turn(true), "<< /On (1) >>", true, false});
        rows.push_back({v, "off, 0 restrictions", OnWith(0), Turn(false),
                        three ? "<< /On (0) >>" : "<< /On (1) >>", !three, three});
        rows.push_back({v, "on, 1 restriction", OnWith(1), Turn(true),
                        "<< /Restrictions [<< /ID 10 /Enabled true >>] >>", true, false});
        rows.push_back({v, "off, 1 restriction", OnWith(1), Turn(false),
                        three ? "<< /Restrictions [<< /ID 10 /Enabled true >>] /On (0) >>"
                              : "<< /Restrictions [<< /ID 10 /Enabled false >>] >>",
                        false, true});
        rows.push_back({v, "on, 2 restrictions", OnWith(2), Turn(true),
                        "<< /Restrictions [<< /ID 10 /Enabled true >> << /ID 11 /Enabled true >>] >>", true,
                        false});
        rows.push_back(
            {v, "off, 2 restrictions", OnWith(2), Turn(false),
             three ? "<< /Restrictions [<< /ID 10 /Enabled true >> << /ID 11 /Enabled true >>] /On (0) >>"
                   : "<< /Restrictions [<< /ID 10 /Enabled false >> << /ID 11 /Enabled false >>] >>",
             false, true});
        rows.push_back(
            {v, "off and on again, 2 restrictions", OnWith(2),
             [](GmProfile& p, int32_t id) {
                 p.SetCheckOn(id, false);
                 p.SetCheckOn(id, true);
             },
             three ? "<< /Restrictions [<< /ID 10 /Enabled true >> << /ID 11 /Enabled true >>] /On (1) >>"
                   : "<< /Restrictions [<< /ID 10 /Enabled true >> << /ID 11 /Enabled true >>] >>",
             true, true});
        rows.push_back({v, "on, no entry", Nothing, Turn(true), three ? "<< /On (1) >>" : "", three, three});
        rows.push_back({v, "off, no entry", Nothing, Turn(false), "", false, false});
        // Restrictions.
        rows.push_back({v, "add to no entry", Nothing,
                        [](GmProfile& p, int32_t id) { p.AddRestriction(id, 10); },
                        "<< /Restrictions [<< /ID 10 /Enabled false >>] >>", false, true});
        rows.push_back({v, "add to a check that is on", OnWith(0),
                        [](GmProfile& p, int32_t id) { p.AddRestriction(id, 10); },
                        "<< /Restrictions [<< /ID 10 /Enabled true >>] >>", true, true});
        rows.push_back({v, "remove the last of a check that is on", OnWith(1),
                        [](GmProfile& p, int32_t id) { p.RemoveRestriction(id, 10); }, "<< /On (1) >>", true,
                        true});
        rows.push_back({v, "remove the last of a check that was off", OnWith(1),
                        [](GmProfile& p, int32_t id) {
                            p.SetCheckOn(id, false);
                            p.RemoveRestriction(id, 10);
                        },
                        "<< /On (0) >>", false, true});
        rows.push_back({v, "remove one of two", OnWith(2),
                        [](GmProfile& p, int32_t id) { p.RemoveRestriction(id, 10); },
                        "<< /Restrictions [<< /ID 11 /Enabled true >>] >>", true, true});
        rows.push_back({v, "remove an id the check does not hold", OnWith(1),
                        [](GmProfile& p, int32_t id) { p.RemoveRestriction(id, 99); },
                        "<< /Restrictions [<< /ID 10 /Enabled true >>] >>", true, false});
        rows.push_back({v, "same id twice: the first one answers", Nothing,
                        [](GmProfile& p, int32_t id) {
                            p.AddRestriction(id, 10);
                            p.AddRestriction(id, 10);
                            p.SetRestrictionEnabled(id, 10, true);
                            EXPECT_EQ(p.IndexOfRestriction(id, 10), 0);
                            EXPECT_EQ(p.IndexOfRestriction(id, 11), -1);
                        },
                        "<< /Restrictions [<< /ID 10 /Enabled true >> << /ID 10 /Enabled false >>] >>", true,
                        true});
        rows.push_back({v, "restriction values and a new id", Nothing,
                        [](GmProfile& p, int32_t id) {
                            p.AddRestriction(id, 10);
                            p.SetRestrictionValue(id, 10, "Limit",
                                                  GANumber(p.GetDict().GetDoc(), kGADirect, 5));
                            p.SetRestrictionID(id, 10, 12);
                            EXPECT_EQ(p.GetRestrictionValue(id, 12, "Limit").GetType(), kGANumberType);
                            GArray<int32_t> ids;
                            p.GetRestrictionIDs(id, ids);
                            ASSERT_EQ(ids.GetCount(), 1);
                            EXPECT_EQ(ids[0], 12);
                        },
                        "<< /Restrictions [<< /ID 12 /Enabled false /Limit 5 >>] >>", false, true});
        // Items.
        rows.push_back({v, "items on no entry", Nothing,
                        [](GmProfile& p, int32_t id) {
                            GAArray items(p.GetDict().GetDoc(), kGADirect);
                            items.Append(GANumber(p.GetDict().GetDoc(), kGADirect, 1));
                            items.Append(GAString(p.GetDict().GetDoc(), GString("two"), kGADirect));
                            p.SetCheckItems(id, items);
                        },
                        "<< /On (0) /Items [1 (two)] >>", false, true});
        rows.push_back({v, "no items on no entry", Nothing,
                        [](GmProfile& p, int32_t id) { p.SetCheckItems(id, GANull()); }, "", false, false});
        rows.push_back({v, "items removed", OnWith(0),
                        [](GmProfile& p, int32_t id) {
                            p.GetCheckItems(id, true);
                            p.SetCheckItems(id, GANull());
                        },
                        "<< /On (1) >>", true, true});
    }
    return rows;
}

TEST_F(GmProfileChecksTest, ChecksByVersionBesideHandWrittenProfiles) {
    const std::vector<CheckRow> rows = CheckRows();
    std::string fixtures;
    for (int32_t v : {1, 2, 3, 4}) {
        const std::string ours = folder.Native("ours" + std::to_string(v) + ".wkf");
        std::string entries;
        {
            GmProfileFile file(filetest::P(ours), true);
            ASSERT_NE(file.GetProfile(), nullptr);
            GmProfile& p = *file.GetProfile();
            p.SetVersion(v, 0);
            ASSERT_EQ(p.GetMajorVersion(), v);
            for (size_t i = 0; i < rows.size(); ++i) {
                const CheckRow& row = rows[i];
                if (row.version != v) continue;
                const int32_t id = static_cast<int32_t>(i) + 1;
                SCOPED_TRACE(std::to_string(v) + ": " + row.what);
                row.setup(p, id);
                p.ClearModified();
                row.change(p, id);
                EXPECT_EQ(p.IsCheckOn(id), row.on);
                EXPECT_EQ(p.IsModified(), row.touched);
                EXPECT_EQ(p.GetCheck(id, false).IsValid(), row.entry[0] != 0);
                if (row.entry[0]) entries += " /" + std::to_string(id) + " " + row.entry;
            }
            p.Touch();
            ASSERT_TRUE(file.Save());
        }
        const std::string hand = folder.Native("hand" + std::to_string(v) + ".wkf");
        const GBuffer& key = GmProfile::FileKeyOfMajor(v).GetText();
        fixtures += "profile_file('" + hand + "', {b'" + std::string(key.GetData(), key.GetLength()) +
                    "': profile_body(version=b'" + std::to_string(v) + ".00004', data=b'<<" + entries +
                    " >>')})\ncompare('" + ours + "', '" + hand + "')\n";
    }
    std::string out;
    if (!tooltest::RequireTool("qpdf") || !Python(std::string(kPythonData) + fixtures, out)) return;
    EXPECT_EQ(out, "same\nsame\nsame\nsame\n");
    // Each row read back from the hand-written profile.
    for (int32_t v : {1, 2, 3, 4}) {
        GmProfileFile file(filetest::P(folder.Native("hand" + std::to_string(v) + ".wkf")), false);
        ASSERT_TRUE(file.IsValid());
        GmProfile& p = *file.GetProfile();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].version != v) continue;
            EXPECT_EQ(p.IsCheckOn(static_cast<int32_t>(i) + 1), rows[i].on) << v << ": " << rows[i].what;
        }
    }
}

TEST_F(GmProfileChecksTest, HowOnIsReadAndWhatFails) {
    const std::string path = folder.Native("read.wkf");
    if (!Python("profile_file('" + path +
                "', {b'JobProfile3': profile_body(data=b'<< /1 << /On (10) >> /2 << /On (1abc) >> /3 << >> "
                "/4 << /On 1 >> /5 << /Restrictions [<< /ID 1 /Enabled false >>] >> /6 (text) "
                "/7 << /Restrictions [<< /ID (one) /Enabled 1 >>] >> >>')})\n"))
        return;
    GmProfileFile file(filetest::P(path), false);
    ASSERT_TRUE(file.IsValid());
    GmProfile& p = *file.GetProfile();
    struct {
        int32_t id;
        bool on;
    } const reads[] = {{1, false}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}, {8, false}};
    for (const auto& r : reads) EXPECT_EQ(p.IsCheckOn(r.id), r.on) << r.id;
    EXPECT_FALSE(p.GetCheck(6, false).IsValid());
    EXPECT_FALSE(p.GetRestrictions(3, false).IsValid());
    EXPECT_FALSE(p.GetCheckItems(3, false).IsValid());
    EXPECT_FALSE(p.IsModified());
    // Values of the wrong kind, and ids the check does not hold.
    EXPECT_THROW(p.IndexOfRestriction(7, 1), GAExWrongObjectType);
    EXPECT_THROW(p.GetRestriction(3, 0), GAExWrongObjectType);
    EXPECT_THROW(p.GetRestriction(5, 1), GAExWrongObjectType);
    EXPECT_THROW(p.SetRestrictionEnabled(5, 2, true), GAExWrongObjectType);
    EXPECT_THROW(p.GetRestrictionValue(5, 2, "Limit"), GAExWrongObjectType);
    EXPECT_FALSE(p.IsRestrictionEnabled(5, 2));
    EXPECT_FALSE(p.IsRestrictionEnabled(5, 1));
    // A check that gets an entry made by GetCheck counts as off.
    EXPECT_EQ(p.GetCheck(9, true).GetCount(), 1);
    EXPECT_FALSE(p.IsCheckOn(9));
    EXPECT_FALSE(p.IsModified());
    // The conversion ends at the text entry, after the third group went.
    GADict groups = p.GetCheck(113, true);
    groups.Put("2", GAArray(p.GetDict().GetDoc(), kGADirect));
    EXPECT_THROW(p.ConvertToVersion3(), GAExWrongObjectType);
    EXPECT_FALSE(groups.Has("2"));

    // A profile that is not valid answers and changes nothing.
    GmProfile none;
    none.SetCheckOn(1, true);
    none.AddRestriction(1, 1);
    EXPECT_FALSE(none.IsCheckOn(1));
    EXPECT_FALSE(none.GetCheck(1, true).IsValid());
    EXPECT_EQ(none.IndexOfRestriction(1, 1), -1);
    EXPECT_THROW(none.SetRestrictionID(1, 1, 2), GAExWrongObjectType);
}

TEST_F(GmProfileChecksTest, ConvertToVersion3MatchesTheHandWrittenLayout) {
    const std::string two = folder.Native("two.wkf");
    const std::string three = folder.Native("three.wkf");
    if (!Python("profile_file('" + two +
                "', {b'JobProfile2': profile_body(version=b'2.00504', data=b'<< "
                "/5 << /Restrictions [<< /ID 1 /Enabled true >> << /ID 2 /Enabled false >>] /Items [(a)] >> "
                "/6 << /Restrictions [<< /ID 3 /Enabled false /Limit 4 >>] >> /7 << /On (1) >> "
                "/113 << /On (0) /0 [] /2 [1] >> /116 << /X 1 >> >>')})\n"
                "profile_file('" +
                three +
                "', {b'JobProfile3': profile_body(version=b'3.00004', data=b'<< "
                "/5 << /Items [(a)] /On (1) >> /6 << /On (0) >> /7 << /On (1) >> "
                "/113 << /On (0) /0 [] >> >>')})\n"))
        return;
    {
        GmProfileFile file(filetest::P(two), false);
        ASSERT_TRUE(file.IsValid());
        GmProfile& p = *file.GetProfile();
        EXPECT_FALSE(p.IsCheckOn(6));
        EXPECT_TRUE(p.IsCheckOn(5));
        p.ConvertToVersion3();
        p.SetVersion(3, 0);
        EXPECT_TRUE(p.IsCheckOn(5));
        EXPECT_FALSE(p.IsCheckOn(6));
        EXPECT_EQ(p.GetMajorVersion(), 3);
        ASSERT_TRUE(file.Save());
    }
    std::string out;
    if (!Python(std::string(kPythonData) + "compare('" + two + "', '" + three + "')\n", out)) return;
    EXPECT_EQ(out, "same\n");

    // An empty restrictions array ends the conversion with the type error.
    GmProfileFile fresh(filetest::P(three), false);
    GmProfile& p = *fresh.GetProfile();
    ASSERT_TRUE(p.IsValid());
    p.GetRestrictions(7, true);
    EXPECT_THROW(p.ConvertToVersion3(), GAExWrongObjectType);
}

}  // namespace
