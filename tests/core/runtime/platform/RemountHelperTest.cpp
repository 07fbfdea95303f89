#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "../services/TestHostServices.h"
#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/filehandler/GQt.h"
#include "base/platform/PNetworkMounts.h"
#include "core/runtime/platform/RemountHelper.h"

namespace {

struct MountCall {
    QString url;
    QString user;
    QString password;
};

// Mounts by table and lists a fixed set of mounted volumes.
class FakeMounts : public PNetworkMounts {
public:
    FakeMounts() { PNetworkMounts::Install(this); }
    ~FakeMounts() override { PNetworkMounts::Install(nullptr); }

    int32_t Mount(const GString& url, const GString& user, const GString& password,
                  GString& errorText) override {
        calls.push_back({GQt::ToQString(url), GQt::ToQString(user), GQt::ToQString(password)});
        if (failures.contains(GQt::ToQString(url))) {
            errorText = GQt::ToGString(failures[GQt::ToQString(url)].second, true);
            return failures[GQt::ToQString(url)].first;
        }
        return 0;
    }
    void GetRemountURLs(GArray<GString>& urls) override { urls = GQt::ToGStringArray(present); }

    QStringList present;
    QMap<QString, QPair<int32_t, QString>> failures;
    std::vector<MountCall> calls;
};

class MemoryStore : public RemountHelper::CredentialStore {
public:
    MemoryStore() { RemountHelper::setCredentialStore(this); }
    ~MemoryStore() override { RemountHelper::setCredentialStore(nullptr); }
    bool store(const QString& volume, const QString& user, const QString& password) override {
        entries[volume] = {user, password};
        return true;
    }
    bool lookup(const QString& volume, QString& user, QString& password) override {
        if (!entries.contains(volume)) return false;
        user = entries[volume].first;
        password = entries[volume].second;
        return true;
    }
    QMap<QString, QPair<QString, QString>> entries;
};

// The texts the host's default logger has received since the last call.
class HostLog {
public:
    HostLog() { testhost::TakeHostMessages(); }
    const QStringList& texts() {
        for (const MXCore::LogMessage& message : testhost::TakeHostMessages()) {
            seen.append(message.operation + " " + message.arguments.join(','));
            lines.append(message.operation);
        }
        return lines;
    }
    bool Has(const QString& text) { return texts().contains(text); }
    bool Mentions(const QString& text) {
        texts();
        for (const QString& line : seen) {
            if (line.contains(text)) return true;
        }
        return false;
    }

private:
    QStringList lines;
    QStringList seen;
};

TEST(RemountHelperTest, AddressesWithoutUserInfo) {
    HostLog log;
    EXPECT_EQ(RemountHelper::convForLogs("smb://a/b%20c%"), "smb://a/b#20c#");
    EXPECT_EQ(RemountHelper::getUrlWithoutUserInfo("smb://user:pw@server/share"), "smb://server/share");
    EXPECT_EQ(RemountHelper::getUrlWithoutUserInfo("afp://server/a%20b"), "afp://server/a%20b");
    EXPECT_EQ(RemountHelper::getUrlWithoutUserInfo(""), "");
    EXPECT_EQ(RemountHelper::getUrlWithoutUserInfo("smb://us er:pw@[bad/share"), "");
    EXPECT_TRUE(log.Has("Failed to remove user info from url: "));
    EXPECT_FALSE(log.Mentions("pw"));

    QList<RemountHelper::VolumeInfo> records = {
        {"smb://a/x"}, {"smb://Bob:pw@SERVER/Share"}, {"smb://server/share"}};
    EXPECT_EQ(RemountHelper::hasThisUrl(records, "smb://server/share"), 1);
    EXPECT_EQ(RemountHelper::hasThisUrl(records, "smb://server/other"), -1);
}

TEST(RemountHelperTest, SplitsAndJoinsUserInformation) {
    QString address, user, password;
    ASSERT_TRUE(RemountHelper::splitUrl("smb://bob:p%40ss@server/share", address, user, password));
    EXPECT_EQ(address, "smb://server/share");
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(password, "p@ss");
    const QString joined = RemountHelper::joinUrl(address, user, password);
    EXPECT_EQ(joined, "smb://bob:p%40ss@server/share");

    EXPECT_TRUE(RemountHelper::splitUrl("", address, user, password));
    EXPECT_TRUE(address.isEmpty() && user.isEmpty() && password.isEmpty());
    EXPECT_FALSE(RemountHelper::splitUrl("smb://us er@[bad/share", address, user, password));
    EXPECT_TRUE(address.isEmpty() && user.isEmpty() && password.isEmpty());
    EXPECT_EQ(RemountHelper::joinUrl("", "", ""), "");
    EXPECT_EQ(RemountHelper::joinUrl("smb://server/share", "", ""), "smb://server/share");
}

TEST(RemountHelperTest, DecodesVolumeRecords) {
    HostLog log;
    const auto records = RemountHelper::decodeVolumeInfoFromXML(
        "<ValueDescription><Value FullUrl=\"smb://bob:pw@server/share\"/><Other FullUrl=\"x\"/><Value/>"
        "</ValueDescription>");
    ASSERT_EQ(records.size(), 2);
    // A password stored in the address before stays readable.
    EXPECT_EQ(records[0].fullUrl, "smb://bob:pw@server/share");
    EXPECT_EQ(records[1].fullUrl, "");

    EXPECT_TRUE(RemountHelper::decodeVolumeInfoFromXML("").isEmpty());
    EXPECT_TRUE(log.texts().isEmpty());
    EXPECT_TRUE(
        RemountHelper::decodeVolumeInfoFromXML("<Volumes><Value FullUrl=\"x\"/></Volumes>").isEmpty());
    EXPECT_TRUE(log.Has("The XML string does not represent volume info: Volumes"));
    EXPECT_TRUE(RemountHelper::decodeVolumeInfoFromXML("<ValueDescription>").isEmpty());
    EXPECT_TRUE(log.Mentions("Parse error: "));
}

TEST(RemountHelperTest, EncodesRecordsWithoutPasswords) {
    EXPECT_EQ(RemountHelper::encodeUrlListToXML({"smb://server/a", "nfs://host/b"}),
              "<ValueDescription>\n <Value FullUrl=\"smb://server/a\"/>\n <Value FullUrl=\"nfs://host/b\"/>\n"
              "</ValueDescription>\n");
    {
        HostLog log;
        const QString xml = RemountHelper::encodeVolumeInfoToXML({{"smb://bob:secret@server/share"}});
        EXPECT_FALSE(xml.contains("secret"));
        EXPECT_TRUE(xml.contains("smb://bob@server/share"));
        EXPECT_FALSE(log.Mentions("secret"));
        EXPECT_TRUE(log.Mentions("is not stored"));
    }
    MemoryStore store;
    const QString xml = RemountHelper::encodeVolumeInfoToXML({{"smb://bob:s%40cret@server/share"}});
    EXPECT_FALSE(xml.contains("cret"));
    ASSERT_TRUE(store.entries.contains("smb://server/share"));
    EXPECT_EQ(store.entries["smb://server/share"], (QPair<QString, QString>{"bob", "s@cret"}));

    // The stored records mount with the password from the store.
    FakeMounts mounts;
    QList<QString> mounted;
    QMap<QString, QString> failed;
    EXPECT_TRUE(RemountHelper::remountFromUrlList(
        {"smb://server/share"}, RemountHelper::decodeVolumeInfoFromXML(xml), mounted, failed));
    ASSERT_EQ(mounts.calls.size(), 1u);
    EXPECT_EQ(mounts.calls[0].url, "smb://server/share");
    EXPECT_EQ(mounts.calls[0].user, "bob");
    EXPECT_EQ(mounts.calls[0].password, "s@cret");
}

TEST(RemountHelperTest, RemountsWhatIsMissing) {
    FakeMounts mounts;
    HostLog log;
    mounts.present = {"smb://Server/Share"};
    mounts.failures["afp://broken/vol"] = {5, QString()};
    mounts.failures["afp://told/vol"] = {7, "Host is down"};
    const QList<RemountHelper::VolumeInfo> records = {{"smb://bob:secret@other/vol"}};
    QList<QString> mounted = {"earlier"};
    QMap<QString, QString> failed;
    EXPECT_FALSE(RemountHelper::remountFromUrlList(
        {"smb://user@server/share", "smb://other/vol", "afp://broken/vol", "afp://told/vol"}, records,
        mounted, failed));
    ASSERT_EQ(mounts.calls.size(), 3u);
    EXPECT_EQ(mounts.calls[0].url, "smb://other/vol");
    EXPECT_EQ(mounts.calls[0].user, "bob");
    EXPECT_EQ(mounts.calls[0].password, "secret");
    EXPECT_EQ(mounted, (QList<QString>{"earlier", "smb://other/vol"}));
    EXPECT_EQ(failed.size(), 2);
    EXPECT_EQ(failed["afp://broken/vol"], "Error code = 5");
    EXPECT_EQ(failed["afp://told/vol"], "Host is down");
    EXPECT_TRUE(log.Has("NetFSMountURLSync failed (code = 7) for url afp://told/vol: Host is down"));
    EXPECT_TRUE(log.Has("Failed to mount url 'afp://broken/vol'"));
    EXPECT_FALSE(log.Mentions("secret"));

    QList<QString> none;
    QMap<QString, QString> noFailures;
    EXPECT_TRUE(RemountHelper::remountFromUrlList({}, records, none, noFailures));
    EXPECT_TRUE(none.isEmpty() && noFailures.isEmpty());
}

TEST(RemountHelperTest, MountNeedsAPath) {
    FakeMounts mounts;
    HostLog log;
    QString error;
    EXPECT_TRUE(RemountHelper::mountUrl("smb://server/", error));
    EXPECT_FALSE(RemountHelper::mountUrl("smb://bob:pw@server", error));
    EXPECT_TRUE(log.Has("Cannot mount empty path for url: smb://server"));
    EXPECT_FALSE(RemountHelper::mountUrl("smb://server/a b", error));
    EXPECT_TRUE(log.Has("Cannot mount invalid url: "));
    EXPECT_EQ(mounts.calls.size(), 1u);
}

TEST(RemountHelperTest, DefaultServiceSaysMountingIsUnavailable) {
    QString error;
    EXPECT_FALSE(RemountHelper::mountUrl("smb://server/share", error));
    EXPECT_EQ(error, "Mounting network shares is not available on this system");
}

}  // namespace
