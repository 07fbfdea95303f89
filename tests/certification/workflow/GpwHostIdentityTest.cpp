#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GEncoding.h"
#include "base/platform/PMacXSystemInfo.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwOperatorRecord.h"
#include "certification/workflow/GpwtCore.h"

namespace {

std::string Text(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

std::string RunCommand(const char* command) {
    std::string out;
    if (FILE* pipe = ::popen(command, "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A network class folder of our own: interfaces with an index, a type, an
// address and a device link into a device tree.
class FakeNetFolder {
public:
    FakeNetFolder() {
        char name[] = "/tmp/hostidXXXXXX";
        root = ::mkdtemp(name);
        Make(root + "/net");
        Make(root + "/devices/pci0000:00/0000:00:1f.6");
        Make(root + "/devices/pci0000:00/0000:00:14.0/usb1/1-2");
    }
    ~FakeNetFolder() { std::system(("rm -rf '" + root + "'").c_str()); }

    void Add(const char* name, int index, const char* address, bool usb, int type = 1) {
        const std::string base = root + "/net/" + name;
        Make(base);
        Write(base + "/ifindex", std::to_string(index));
        Write(base + "/type", std::to_string(type));
        Write(base + "/address", address);
        const std::string device =
            root + (usb ? "/devices/pci0000:00/0000:00:14.0/usb1/1-2" : "/devices/pci0000:00/0000:00:1f.6");
        EXPECT_EQ(::symlink(device.c_str(), (base + "/device").c_str()), 0);
    }
    std::string Net() const { return root + "/net"; }

private:
    static void Make(const std::string& path) { std::system(("mkdir -p '" + path + "'").c_str()); }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path) << text << "\n";
    }
    std::string root;
};

std::string gNetFolder;
int gLookups = 0;

bool FakeLogin(GString& name) {
    ++gLookups;
    name = GString("operator");
    return true;
}
bool NoLogin(GString&) { return false; }
bool FakeHost(GString& name) {
    name = GString("press-room");
    return true;
}
bool FakeMacs(GArray<GString>& addresses) {
    return PMacXSystemInfo::GetMACAddresses(addresses, gNetFolder.c_str());
}

class GpwHostIdentityTest : public testing::Test {
protected:
    void TearDown() override {
        GpwHostIdentity::SetSource(nullptr);
        GpwHostIdentity::Release();
    }
};

TEST_F(GpwHostIdentityTest, IsTheAccountAndTheMachine) {
    GpwHostIdentity::Release();
    GpwHostIdentity::Initialize();
    const GpwHostIdentity* identity = GpwHostIdentity::Get();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(Text(identity->logonName), RunCommand("id -un"));
    EXPECT_EQ(Text(identity->networkName), RunCommand("hostname"));
    GArray<GString> addresses;
    if (PMacXSystemInfo::GetMACAddresses(addresses)) {
        EXPECT_EQ(Text(identity->macAddress), Text(addresses[0]).substr(0, 17));
    } else {
        EXPECT_TRUE(identity->macAddress.IsEmpty());
    }
    EXPECT_EQ(GpwHostIdentity::Get(), identity);
}

TEST_F(GpwHostIdentityTest, AskedOncePerRecord) {
    const GpwHostIdentity::Source source = {FakeLogin, FakeHost, FakeMacs};
    GpwHostIdentity::Release();
    GpwHostIdentity::Release();
    GpwHostIdentity::SetSource(&source);
    gNetFolder = "/nonexistent";
    gLookups = 0;
    const GpwHostIdentity* first = GpwHostIdentity::Get();
    EXPECT_EQ(GpwHostIdentity::Get(), first);
    EXPECT_EQ(gLookups, 1);
    EXPECT_EQ(Text(first->logonName), "operator");
    EXPECT_EQ(Text(first->networkName), "press-room");
    EXPECT_TRUE(first->macAddress.IsEmpty());
    GpwHostIdentity::Release();
    GpwHostIdentity::Get();
    EXPECT_EQ(gLookups, 2);
    // The workflow's last stop forgets it.
    GpwtCore::Initialize();
    GpwtCore::Initialize();
    GpwtCore::Terminate();
    GpwHostIdentity::Get();
    EXPECT_EQ(gLookups, 2);
    GpwtCore::Terminate();
    GpwHostIdentity::Get();
    EXPECT_EQ(gLookups, 3);
}

TEST_F(GpwHostIdentityTest, AddressOfTheFirstBuiltInInterface) {
    struct Interface {
        const char* name;
        int index;
        const char* address;
        bool usb;
        int type;
    };
    struct Case {
        const char* what;
        std::vector<Interface> interfaces;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"two built in",
         {{"enp3s0", 3, "aa:bb:cc:dd:ee:01", false, 1},
          {"lo", 1, "00:00:00:00:00:00", false, 772},
          {"eno1", 2, "02:0A:b0:00:0c:ff", false, 1}},
         "02:0a:b0:00:0c:ff"},
        {"usb only", {{"enx1", 2, "aa:bb:cc:dd:ee:02", true, 1}}, ""},
        {"usb first",
         {{"enx1", 2, "aa:bb:cc:dd:ee:02", true, 1}, {"eth0", 5, "00:11:22:33:44:55", false, 1}},
         "00:11:22:33:44:55"},
        {"none", {}, ""},
    };
    const GpwHostIdentity::Source source = {FakeLogin, FakeHost, FakeMacs};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeNetFolder folder;
        for (const Interface& i : c.interfaces) folder.Add(i.name, i.index, i.address, i.usb, i.type);
        gNetFolder = folder.Net();
        GpwHostIdentity::Release();
        GpwHostIdentity::SetSource(&source);
        const GpwHostIdentity* identity = GpwHostIdentity::Get();
        EXPECT_EQ(Text(identity->macAddress), c.expected);
        EXPECT_EQ(Text(identity->logonName), "operator");
        EXPECT_EQ(Text(identity->networkName), "press-room");
    }
    const GpwHostIdentity::Source noLogin = {NoLogin, FakeHost, FakeMacs};
    GpwHostIdentity::Release();
    GpwHostIdentity::SetSource(&noLogin);
    EXPECT_TRUE(GpwHostIdentity::Get()->logonName.IsEmpty());
}

TEST_F(GpwHostIdentityTest, ReportsTheRealUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to change the real user";
    const struct passwd* nobody = ::getpwuid(65534);
    ASSERT_NE(nobody, nullptr);
    const std::string expected = nobody->pw_name;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // Real user nobody, effective user still root.
        if (::setresuid(65534, 0, 0) != 0) ::_exit(2);
        GpwHostIdentity::Release();
        const std::string name = Text(GpwHostIdentity::Get()->logonName);
        const bool written = ::write(fds[1], name.data(), name.size()) == static_cast<ssize_t>(name.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    std::string got;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(got, expected);
}

TEST(GpwOperatorRecordTest, InequalityAndEmptiness) {
    GpwOperatorRecord a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(a != GpwOperatorRecord());
    GString GpwOperatorRecord::*fields[] = {
        &GpwOperatorRecord::userName, &GpwOperatorRecord::department, &GpwOperatorRecord::street,
        &GpwOperatorRecord::city,     &GpwOperatorRecord::state,      &GpwOperatorRecord::country,
        &GpwOperatorRecord::phone,    &GpwOperatorRecord::fax,        &GpwOperatorRecord::email,
        &GpwOperatorRecord::message,  &GpwOperatorRecord::postalCode,
    };
    for (auto field : fields) {
        GpwOperatorRecord one;
        one.*field = GString(" ");
        EXPECT_FALSE(one.IsEmpty());
        EXPECT_TRUE(one != GpwOperatorRecord());
    }
    GpwOperatorRecord utf8;
    GpwOperatorRecord ascii;
    for (auto field : fields) {
        utf8.*field = GString(GBuffer("Anna"), GEncoding::GetUTF8(), true);
        ascii.*field = GString(GBuffer("Anna"), GEncoding::GetASCII(), true);
    }
    EXPECT_FALSE(utf8 != ascii);
    ascii.postalCode = GString("1011");
    EXPECT_TRUE(utf8 != ascii);
}

}  // namespace
