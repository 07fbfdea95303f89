// The password lock of action lists and profiles: the locked form as a
// python3 oracle with its own RC4 reads it, changed bytes, the older form,
// RC4 against RFC 6229 and python3, the rules of the password, the wrapped
// check value, and the plain copies the lock makes on the way.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ActionListTestSupport.h"
#include "base/core/GProgressCenter.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmActionListFile.h"
#include "presets/actionlists/GmLib.h"
#include "presets/actionlists/GmLock.h"
#include "presets/actionlists/GmLockState.h"
#include "presets/actionlists/GmProfileFile.h"
#include "presets/actionlists/TypedDictAccessors.h"

namespace {

using actiontest::ActionListTest;

GBuffer Hex(const std::string& hex) {
    GBuffer out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string ToHex(const GBuffer& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int32_t i = 0; i < bytes.GetLength(); ++i) {
        const auto b = static_cast<uint8_t>(bytes.GetData()[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Both kinds behind one face: a locked file is made, read and changed the
// same way for lists and profiles.
struct Kind {
    const char* name;
    const char* extension;
    // The keys from the catalog to the locked dictionary.
    const char* keys;
    std::function<std::unique_ptr<GfmFile>(const GPathName&, bool)> open;
    std::function<GmMutator*(GfmFile&)> mutator;
    // Adds one entry of data that the locked form must hide.
    std::function<void(GfmFile&)> addData;
    std::function<bool(GfmFile&)> hasData;
};

std::vector<Kind> Kinds() {
    return {
        {"action list", ".wxn", "['/VQTR:Orvanta', '/Quenlor', '/ActionListDatabase', 0]",
         [](const GPathName& p, bool c) { return std::make_unique<GmActionListFile>(p, c); },
         [](GfmFile& f) -> GmMutator* { return static_cast<GmActionListFile&>(f).GetActionList(); },
         [](GfmFile& f) {
             GmActionList& list = *static_cast<GmActionListFile&>(f).GetActionList();
             list.AddAction();
             TypedDictAccessors action(false, false);
             list.GetAction(0, action);
             action.Set(12, GString("secret action"));
             list.AddCosmetic();
             list.Touch();
         },
         [](GfmFile& f) {
             GmActionList* list = static_cast<GmActionListFile&>(f).GetActionList();
             if (!list || list->GetActionCount() != 1) return false;
             TypedDictAccessors action(false, false);
             list->GetAction(0, action);
             GString text;
             return action.Get(12, text) && text == GString("secret action");
         }},
        {"profile", ".wkf", "['/VQTR:Orvanta', '/JobProfile3']",
         [](const GPathName& p, bool c) { return std::make_unique<GmProfileFile>(p, c); },
         [](GfmFile& f) -> GmMutator* { return static_cast<GmProfileFile&>(f).GetProfile(); },
         [](GfmFile& f) {
             static_cast<GmProfileFile&>(f).GetProfile()->SetDataText(12, GString("secret entry"));
         },
         [](GfmFile& f) {
             GmProfile* profile = static_cast<GmProfileFile&>(f).GetProfile();
             return profile && profile->GetDataText(12) == GString("secret entry");
         }},
    };
}

// Records the private copies in the temporary folder at every progress step
// (the saves of the plain copies run steps), with their modes.
class WatchingCenter : public GDefaultProgressCenter {
public:
    explicit WatchingCenter(std::string f) : folder(std::move(f)) {}
    void OnBeginStep(double weight) override {
        for (const std::string& name : filetest::Names(folder))
            seen[name] = filetest::ModeOf(folder + "/" + name);
        GDefaultProgressCenter::OnBeginStep(weight);
    }
    std::string folder;
    std::map<std::string, unsigned> seen;
};

class GmLockTest : public ActionListTest {
protected:
    GmLockTest() : ActionListTest("lock") {}
    void TearDown() override {
        GmLib::ClearLockKey();
        GmLib::SetWrapPasswords(false);
        ActionListTest::TearDown();
    }

    // A locked file of the kind with its data, mode and password.
    std::string MakeLocked(const Kind& kind, const std::string& name, int32_t mode, const char* password) {
        const std::string path = folder.Native(name + kind.extension);
        auto file = kind.open(filetest::P(path), true);
        GmMutator& m = *kind.mutator(*file);
        m.SetName(GString("Locked name"));
        m.SetDescription(GString("Locked description"));
        kind.addData(*file);
        EXPECT_TRUE(m.SetPassword(GBuffer(password)));
        EXPECT_TRUE(m.SetLockMode(mode));
        EXPECT_TRUE(file->Save());
        return path;
    }
};

TEST_F(GmLockTest, LockedFilesAsAnIndependentReaderSeesThem) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = MakeLocked(kind, "locked", 3, "pass word");
        {
            // Read back plain, with its lock, without a password.
            auto file = kind.open(filetest::P(path), false);
            ASSERT_TRUE(file->IsValid());
            GmMutator& m = *kind.mutator(*file);
            EXPECT_EQ(m.GetLockMode(), 3);
            EXPECT_FALSE(m.IsModified());
            EXPECT_TRUE(kind.hasData(*file));
            EXPECT_FALSE(m.CheckPassword(GBuffer("wrong")));
            EXPECT_TRUE(m.CheckPassword(GBuffer("pass word")));
        }
        if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) continue;
        EXPECT_TRUE(QpdfChecks(path)) << Qpdf("--check '" + path + "'");
        const std::string plain = folder.Native(std::string("plain-") + kind.name + ".pdf");
        std::string out;
        ASSERT_TRUE(Python("d, mode, check, plain, ok = read_locked('" + path + "', " + kind.keys +
                               ")\n"
                               "open('" +
                               plain +
                               "', 'wb').write(plain)\n"
                               "objects = qpdf_objects('" +
                               path +
                               "')\n"
                               "info = resolve(objects, d['/Info'])\n"
                               "data = resolve(objects, d['/Data']) if '/Data' in d else None\n"
                               "print(mode, check == rc4(b'pass word', b'pass word'), ok,\n"
                               "      b'VQTR:Orvanta' in plain, info['/Name'], info['/Description'],\n"
                               "      len(data) if data is not None else '-', '/Cosmetics' in d,\n"
                               "      b'secret' in open('" +
                               path + "', 'rb').read())\n",
                           out))
            << out;
        EXPECT_EQ(out, "3 True True True u:Locked name u:Locked description 0 False False\n");
        EXPECT_TRUE(QpdfChecks(plain)) << Qpdf("--check '" + plain + "'");
        // The plain copy is a file of the kind that opens by itself.
        auto copy = kind.open(filetest::P(plain), false);
        EXPECT_TRUE(kind.hasData(*copy));
        EXPECT_EQ(kind.mutator(*copy)->GetLockMode(), 0);
    }
}

TEST_F(GmLockTest, AChangedByteMakesTheFileNotValid) {
    if (!tooltest::RequireTool("python3") || !tooltest::RequireTool("qpdf")) return;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        for (const char* key : {"/Eal", "/Emd5"}) {
            SCOPED_TRACE(key);
            const std::string path = MakeLocked(kind, std::string("flip") + (key + 1), 1, "pw");
            // The streams are stored unfiltered: the byte is flipped in place.
            ASSERT_TRUE(Python("objects = qpdf_objects('" + path +
                               "')\n"
                               "d = resolve(objects, objects['trailer']['value']['/Root'])\n"
                               "for k in " +
                               kind.keys +
                               ":\n"
                               "    d = resolve(objects, d[k])\n"
                               "n = int(d['" +
                               key +
                               "'].split()[0])\n"
                               "b = bytearray(open('" +
                               path +
                               "', 'rb').read())\n"
                               "i = b.index(b'stream', b.index(b'\\r%d 0 obj' % n)) + 6\n"
                               "while b[i] in b'\\r\\n': i += 1\n"
                               "b[i + 3] ^= 1\n"
                               "open('" +
                               path + "', 'wb').write(bytes(b))\n"));
            const std::string before = filetest::ReadFile(path);
            auto file = kind.open(filetest::P(path), false);
            EXPECT_FALSE(file->IsValid());
            // A list takes the edit and cannot write it; a profile that is
            // not valid takes none.
            kind.mutator(*file)->SetName(GString("Changed"));
            EXPECT_EQ(file->Save(), std::string(kind.name) == "profile");
            EXPECT_EQ(filetest::ReadFile(path), before);
        }
    }
}

TEST_F(GmLockTest, PasswordRulesAndEnforcement) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const bool list = std::string(kind.name) == "action list";
        const std::string path = MakeLocked(kind, "enforced", 1, "open sesame");
        {
            auto file = kind.open(filetest::P(path), false);
            GmMutator& m = *kind.mutator(*file);
            // Without the password the lock stays as it is.
            EXPECT_FALSE(m.SetLockMode(0));
            EXPECT_FALSE(m.SetPassword(GBuffer("other")));
            EXPECT_EQ(m.GetLockMode(), 1);
            EXPECT_FALSE(m.CheckPassword(GBuffer()));
            // Plain edits stay open and save in the locked form.
            m.SetName(GString("Renamed"));
            EXPECT_TRUE(file->Save());
        }
        {
            auto file = kind.open(filetest::P(path), false);
            GmMutator& m = *kind.mutator(*file);
            GString name;
            m.GetName(name);
            EXPECT_EQ(name, GString("Renamed"));
            EXPECT_EQ(m.GetLockMode(), 1);
            ASSERT_TRUE(m.CheckPassword(GBuffer("open sesame")));
            EXPECT_TRUE(m.SetPassword(GBuffer("new")));
            ASSERT_TRUE(file->Save());
            // The holder keeps the right across the file's reopening.
            EXPECT_TRUE(kind.mutator(*file)->SetLockMode(0));
            ASSERT_TRUE(file->Save());
        }
        {
            auto file = kind.open(filetest::P(path), false);
            GmMutator& m = *kind.mutator(*file);
            EXPECT_EQ(m.GetLockMode(), 0);
            EXPECT_TRUE(kind.hasData(*file));
            // Any password passes an unlocked object.
            EXPECT_TRUE(m.CheckPassword(GBuffer("anything")));
            // A lock without a password is refused at the save, before any
            // cipher runs.
            if (list) {
                EXPECT_TRUE(m.SetLockMode(-1));
            } else {
                EXPECT_FALSE(m.SetLockMode(-1));
                EXPECT_TRUE(m.SetLockMode(5));
            }
            EXPECT_FALSE(file->Save());
        }
    }
    // Check values: as long as the password, always the same, and an empty
    // password keeps a list's check value.
    EXPECT_EQ(GmLockState::MakeCheckValue(GBuffer("12345")).GetLength(), 5);
    EXPECT_EQ(GmLockState::MakeCheckValue(GBuffer("12345")), GmLockState::MakeCheckValue(GBuffer("12345")));
    GmActionListFile file(filetest::P(folder.Native("keep.wxn")), true);
    GmActionList& list = *file.GetActionList();
    ASSERT_TRUE(list.SetPassword(GBuffer("first")));
    ASSERT_TRUE(list.SetPassword(GBuffer()));
    ASSERT_TRUE(list.SetLockMode(7));
    EXPECT_TRUE(list.CheckPassword(GBuffer("first")));
}

// A copy from another list or profile brings its lock; without the right
// to change the lock, the save refuses it.
TEST_F(GmLockTest, ALockTakenOverWithoutThePasswordIsNotSaved) {
    const Kind lists = Kinds()[0];
    const std::string target = MakeLocked(lists, "target", 1, "target pw");
    const std::string source = MakeLocked(lists, "source", 4, "source pw");
    const std::string before = filetest::ReadFile(target);
    GmActionListFile a(filetest::P(target), false);
    GmActionListFile b(filetest::P(source), false);
    ASSERT_TRUE(a.GetActionList()->CopyFrom(*b.GetActionList()));
    EXPECT_FALSE(a.Save());
    EXPECT_EQ(filetest::ReadFile(target), before);
    ASSERT_TRUE(a.GetActionList()->CheckPassword(GBuffer("source pw")));
    EXPECT_TRUE(a.Save());
}

TEST_F(GmLockTest, NegativeListModesAreStoredUnsigned) {
    const Kind lists = Kinds()[0];
    const std::string path = MakeLocked(lists, "negative", -1, "pw");
    GODocument doc(filetest::P(path));
    const GADict list = doc.GetGADoc()
                            .GetRoot()
                            .GetDict("VQTR:Orvanta")
                            .GetDict("Quenlor")
                            .GetArray("ActionListDatabase")
                            .GetDict(0);
    EXPECT_EQ(list.GetNumber("Elm").GetInt64(), 4294967295);
    GmActionListFile file(filetest::P(path), false);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.GetActionList()->GetLockMode(), -1);
}

TEST_F(GmLockTest, TheOlderFormIsConvertedAndItsPasswordBlanked) {
    const std::string path = folder.Native("older.wxn");
    if (!Python("action_list_file('" + path +
                "', info=b'/Name (Old) /LastChanged (D:20240101120000Z) /LockState true /Password "
                "(s\\xe9cret)')\n"))
        return;
    {
        GmActionListFile file(filetest::P(path), false);
        ASSERT_TRUE(file.IsValid());
        GmActionList& list = *file.GetActionList();
        EXPECT_EQ(list.GetLockMode(), 1);
        EXPECT_FALSE(list.IsModified());
        GDateValue date;
        ASSERT_TRUE(list.GetModificationDate(date));
        EXPECT_EQ(date, GDateValue(1, 1, 2024, 12, 0, 0, 1, 0, 0));
        // The bytes as they stand, not narrowed to ASCII.
        EXPECT_FALSE(list.CheckPassword(GBuffer("scret")));
        EXPECT_TRUE(
            list.CheckPassword(GBuffer("s\xe9"
                                       "cret")));
        list.SetName(GString("Converted"));
        ASSERT_TRUE(file.Save());
    }
    const std::string bytes = filetest::ReadFile(path);
    EXPECT_EQ(bytes.find("cret"), std::string::npos);
    GmActionListFile file(filetest::P(path), false);
    ASSERT_TRUE(file.IsValid());
    GmActionList& list = *file.GetActionList();
    EXPECT_TRUE(list.HasLockData() == false);
    EXPECT_EQ(list.GetLockMode(), 1);
    TypedDictAccessors info(list.GetDict().GetDict("Info"), false, false);
    GString password("x");
    EXPECT_TRUE(info.Get("Password", password));
    EXPECT_TRUE(password.IsEmpty());
    bool state = true;
    EXPECT_TRUE(info.Get("LockState", state));
    EXPECT_FALSE(state);
    GODocument doc(filetest::P(path));
    const GADict stored = doc.GetGADoc()
                              .GetRoot()
                              .GetDict("VQTR:Orvanta")
                              .GetDict("Quenlor")
                              .GetArray("ActionListDatabase")
                              .GetDict(0);
    EXPECT_TRUE(stored.Has("Elm") && stored.Has("Epw") && stored.Has("Eal") && stored.Has("Emd5"));
}

// A date copy that disagrees marks a file changed outside: the lock data
// stays, the list is not valid, and its enciphered actions are never
// written over.
TEST_F(GmLockTest, ADisagreeingDateCopyNeverDropsTheLock) {
    const Kind lists = Kinds()[0];
    const std::string path = MakeLocked(lists, "dates", 1, "pw");
    if (!Python("b = open('" + path +
                "', 'rb').read()\n"
                "i = b.index(b'/LastChanged2 (D:') + 17\n"
                "b = b[:i] + b'1999' + b[i + 4:]\n"
                "open('" +
                path + "', 'wb').write(b)\n"))
        return;
    const std::string before = filetest::ReadFile(path);
    GmActionListFile file(filetest::P(path), false);
    EXPECT_FALSE(file.IsValid());
    ASSERT_NE(file.GetActionList(), nullptr);
    EXPECT_TRUE(file.GetActionList()->HasLockData());
    file.GetActionList()->SetName(GString("Changed"));
    EXPECT_FALSE(file.Save());
    EXPECT_EQ(filetest::ReadFile(path), before);
}

TEST_F(GmLockTest, AWrappedCheckValueNeedsTheLockKey) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        GmLib::SetLockKey(GBuffer("host key"));
        GmLib::SetWrapPasswords(true);
        const std::string path = MakeLocked(kind, "wrapped", 1, "pw");
        GmLib::SetWrapPasswords(false);
        GmLib::ClearLockKey();
        {
            auto file = kind.open(filetest::P(path), false);
            EXPECT_FALSE(file->IsValid());
        }
        GmLib::SetLockKey(GBuffer("host key"));
        {
            auto file = kind.open(filetest::P(path), false);
            ASSERT_TRUE(file->IsValid());
            EXPECT_TRUE(kind.hasData(*file));
            EXPECT_TRUE(kind.mutator(*file)->CheckPassword(GBuffer("pw")));
            kind.mutator(*file)->SetName(GString("Again"));
            ASSERT_TRUE(file->Save());
        }
        // Wrapped again, though the flag is off.
        GODocument doc(filetest::P(path));
        const std::string bytes = filetest::ReadFile(path);
        EXPECT_NE(bytes.find("/Erl true"), std::string::npos);
        GmLib::ClearLockKey();
    }
}

// Locked files that python3 enciphered by the rules read plain.
TEST_F(GmLockTest, LockedFilesWrittenByPythonUnlock) {
    const std::string profile = folder.Native("python.wkf");
    const std::string list = folder.Native("python.wxn");
    if (!Python(
            "import hashlib\n"
            "pw = b'py pass'\n"
            "check = rc4(pw, pw)\n"
            "profile_file('" +
            folder.Native("plain.wkf") +
            "', {b'JobProfile3': profile_body(data=b'<< /7 (seven) >>')})\n"
            "eal = rc4(check, open('" +
            folder.Native("plain.wkf") +
            "', 'rb').read())\n"
            "profile_file('" +
            profile +
            "', {b'JobProfile3': profile_body(extra=b'/Elm 6 /Epw 6 0 R /Eal 7 0 R /Emd5 8 0 R')}, "
            "extra_objects=(stream(check), stream(eal), stream(hashlib.md5(b'6' + check + eal).digest())))\n"
            "action_list_file('" +
            folder.Native("plain.wxn") +
            "', data=b'[<< /12 (python action) >>]')\n"
            "eal = rc4(check, open('" +
            folder.Native("plain.wxn") +
            "', 'rb').read())\n"
            "action_list_file('" +
            list +
            "', data=b'[]', extra=b'/Elm 4294967295 /Epw 9 0 R /Eal 10 0 R /Emd5 11 0 R', "
            "extra_objects=(stream(check), stream(eal), stream(hashlib.md5(b'-1' + check + "
            "eal).digest())))\n"))
        return;
    GmProfileFile profileFile(filetest::P(profile), false);
    ASSERT_TRUE(profileFile.IsValid());
    EXPECT_EQ(profileFile.GetProfile()->GetLockMode(), 6);
    EXPECT_EQ(profileFile.GetProfile()->GetDataText(7), GString("seven"));
    EXPECT_TRUE(profileFile.GetProfile()->CheckPassword(GBuffer("py pass")));
    GmActionListFile listFile(filetest::P(list), false);
    ASSERT_TRUE(listFile.IsValid());
    EXPECT_EQ(listFile.GetActionList()->GetLockMode(), -1);
    EXPECT_EQ(listFile.GetActionList()->GetActionCount(), 1);
    EXPECT_TRUE(listFile.GetActionList()->CheckPassword(GBuffer("py pass")));
}

TEST_F(GmLockTest, AnEmptyStoredCheckValueDoesNotUnlock) {
    const std::string path = folder.Native("empty.wxn");
    if (!Python("import hashlib\n"
                "eal = b'anything'\n"
                "md5 = hashlib.md5(b'1' + b'' + eal).digest()\n"
                "action_list_file('" +
                path +
                "', extra=b'/Elm 1 /Epw 9 0 R /Eal 10 0 R /Emd5 11 0 R', extra_objects=(stream(b''), "
                "stream(eal), "
                "stream(md5)))\n"))
        return;
    GmActionListFile file(filetest::P(path), false);
    EXPECT_FALSE(file.IsValid());
}

// The plain copies that locking and unlocking make live in the private
// temporary folder, private to the user, and go when the operation ends.
TEST_F(GmLockTest, PlainCopiesArePrivateAndGo) {
    WatchingCenter center(folder.Native("tmp"));
    GProgressCenter* previous = GProgressCenter::SetDefault(&center);
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = MakeLocked(kind, "copies", 1, "pw");
        auto file = kind.open(filetest::P(path), false);
        ASSERT_TRUE(file->IsValid());
    }
    GProgressCenter::SetDefault(previous);
    int32_t copies = 0;
    for (const auto& [name, mode] : center.seen) {
        if (name.rfind("tmpDecryptedMutator_", 0) != 0) continue;
        ++copies;
        EXPECT_EQ(mode, 0600u) << name;
    }
    EXPECT_GT(copies, 0);
    for (const std::string& name : filetest::Names(folder.Native("tmp")))
        EXPECT_NE(name.rfind("tmpDecryptedMutator_", 0), 0u) << name;
}

TEST(GmRC4Test, AgreesWithRFC6229AndPython) {
    // RFC 6229: the key stream at offsets 0 and 16 for the 40-bit and the
    // 128-bit key 0x0102...
    const struct {
        const char* key;
        const char* stream;
    } vectors[] = {
        {"0102030405", "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {"0102030405060708090a0b0c0d0e0f10",
         "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const auto& v : vectors) {
        GBuffer out;
        GmRC4Transform(GBuffer(std::string(32, '\0').data(), 32), Hex(v.key), out);
        EXPECT_EQ(ToHex(out), v.stream) << v.key;
    }
    // Keys of one to four bytes, which libcrypto's EVP and python's
    // cryptography refuse, beside a pure-python RC4.
    if (!tooltest::RequireTool("python3")) return;
    filetest::TempFolder folder("/tmp", "rc4");
    std::string expected;
    std::string script = std::string(actiontest::PythonProfileWriter()) +
                         "for key in [b'k', b'ke', b'key', b'keys', b'\\x00\\xff']:\n"
                         "    print(rc4(key, b'The plain text of a locked list').hex())\n";
    ASSERT_TRUE(actiontest::RunPython(script, expected, folder)) << expected;
    std::string ours;
    for (const char* key : {"k", "ke", "key", "keys"}) {
        GBuffer out;
        GmRC4Transform(GBuffer("The plain text of a locked list"), GBuffer(key), out);
        ours += ToHex(out) + "\n";
    }
    GBuffer out;
    GmRC4Transform(GBuffer("The plain text of a locked list"), GBuffer("\x00\xff", 2), out);
    ours += ToHex(out) + "\n";
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(testsupport::CodeOf([] {
                  GBuffer none;
                  GmRC4Transform(GBuffer("x"), GBuffer(), none);
              }),
              40017);
}

}  // namespace
