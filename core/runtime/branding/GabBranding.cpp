#include "core/runtime/branding/GabBranding.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "base/core/GException.h"
#include "base/core/GflFlavorData.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"

namespace {

constexpr int32_t kBrandingFolder = 12;

std::shared_ptr<GabBranding>& Installed() {
    static std::shared_ptr<GabBranding> branding;
    return branding;
}

const char kCredits[] =
    "This product uses the following libraries:\n"
    "Qt, The Qt Company Ltd. and other contributors (LGPL 3).\n"
    "libxml2, Daniel Veillard and contributors (MIT License).\n"
    "ICU, Unicode, Inc. (Unicode License).\n"
    "Boost, the Boost contributors (Boost Software License 1.0).\n"
    "zlib, Jean-loup Gailly and Mark Adler (zlib License).\n";

QString Utf8(const GBuffer& bytes) { return GQt::BufferToQString(bytes); }

// How specific a kind of date part is: the higher wins.
enum Kind { kNone = 0, kYearlyRange = 1, kFullRange = 2, kMonthDay = 3, kFullDate = 4 };

struct Match {
    Kind kind = kNone;
    // Starts and ends on one line of time, so that later and earlier compare.
    qint64 start = 0;
    qint64 end = 0;
};

bool MonthDay(const QString& text, int& key) {
    bool ok = false;
    int value = text.toInt(&ok);
    if (!ok || text.size() != 4) return false;
    int month = value / 100;
    int day = value % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    key = value;
    return true;
}

bool FullDate(const QString& text, QDate& date) {
    if (text.size() != 8) return false;
    date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return date.isValid();
}

// Whether the date part applies on the day, and how.
Match Classify(const QString& part, const QDate& day) {
    static const QRegularExpression kDigits(QStringLiteral("^[0-9-]+$"));
    Match none;
    if (!kDigits.match(part).hasMatch()) return none;
    const int today = day.month() * 100 + day.day();
    int key = 0;
    QDate date;
    if (part.size() == 4 && MonthDay(part, key)) {
        if (key != today) return none;
        return {kMonthDay, key, key};
    }
    if (part.size() == 8 && FullDate(part, date)) {
        if (date != day) return none;
        return {kFullDate, date.toJulianDay(), date.toJulianDay()};
    }
    if (part.size() == 9 && part[4] == '-') {
        int from = 0;
        int to = 0;
        if (!MonthDay(part.left(4), from) || !MonthDay(part.mid(5), to)) return none;
        // A range whose end comes before its start runs over the new year.
        bool applies = from <= to ? from <= today && today <= to : today >= from || today <= to;
        if (!applies) return none;
        qint64 start = from > today ? from - 10000 : from;
        qint64 end = to < today ? to + 10000 : to;
        return {kYearlyRange, start, end};
    }
    if (part.size() == 17 && part[8] == '-') {
        QDate from;
        QDate to;
        if (!FullDate(part.left(8), from) || !FullDate(part.mid(9), to) || !(from < to)) return none;
        if (day < from || day > to) return none;
        return {kFullRange, from.toJulianDay(), to.toJulianDay()};
    }
    return none;
}

bool Beats(const Match& a, const Match& b) {
    if (a.kind != b.kind) return a.kind > b.kind;
    if (a.start != b.start) return a.start > b.start;
    return a.end < b.end;
}

}  // namespace

GabBranding::GabBranding() = default;

GabBranding::~GabBranding() = default;

GBuffer GabBranding::GetAboutPicturePath() { return GBuffer("Artwork/About_Picture.png"); }

GPathName GabBranding::GetBrandingFolder() {
    GPathName folder;
    try {
        folder = GFileSystem::GetSpecialFolder(kBrandingFolder);
    } catch (const GException&) {
        folder = GPathName();
    }
    if (folder.IsEmpty()) folder = GFileSystem::GetSpecialFolder(GFileSystem::kResourcesFolder);
    return folder;
}

GString GabBranding::GetApplicationName() {
    GString name;
    if (GflFlavorData* flavor = GflFlavorData::GetInstance()) flavor->GetApplicationName(name);
    return name;
}

GBuffer GabBranding::GetCreditsText() { return GBuffer(kCredits); }

GBuffer GabBranding::GetSplashScreenPath() { return GBuffer("Artwork/About_SplashScreen.png"); }

GBuffer GabBranding::GetCurrentSplashScreenPath() {
    if (splashScreenCache.GetLength() > 0) return splashScreenCache;
    GBuffer given = GetSplashScreenPath();
    QString path = Utf8(given);
    if (QFileInfo(path).isRelative()) path = QDir(GQt::PathToQString(GetBrandingFolder())).filePath(path);
    QString variant = FindDatedVariant(path, QDate::currentDate());
    splashScreenCache = variant.isEmpty() ? given : GQt::ToGBuffer(variant);
    return splashScreenCache;
}

QString GabBranding::FindDatedVariant(const QString& file, const QDate& day) {
    const QFileInfo info(file);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    const QString tail = suffix.isEmpty() ? QString() : "." + suffix;
    const QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList(QStringList{base + "_*" + tail}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QString best;
    Match bestMatch;
    for (const QString& name : names) {
        if (!name.startsWith(base + "_") || !name.endsWith(tail)) continue;
        QString part = name.mid(base.size() + 1, name.size() - base.size() - 1 - tail.size());
        Match match = Classify(part, day);
        if (match.kind == kNone) continue;
        if (best.isEmpty() || Beats(match, bestMatch)) {
            best = folder.absoluteFilePath(name);
            bestMatch = match;
        }
    }
    return best;
}

std::shared_ptr<GabBranding> GabBranding::GetInstance() { return Installed(); }

void GabBranding::SetInstance(std::shared_ptr<GabBranding> branding) { Installed() = std::move(branding); }
