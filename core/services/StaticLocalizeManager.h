#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/logging/LogRecord.h"

namespace MXCore {

// A task's progress: the total number of steps, and a start, progress or
// end message whose first argument holds the steps done.
struct VANDREL_EXPORT TaskProgress {
    QString total;
    LogMessage logMessage;
};

// The texts a user reads of log messages: templates filled (and translated
// through the application's translators in the context "Logging" when
// asked), types, modules and other items translated in a given context,
// time stamps in the system locale and progress as a percentage. No state;
// any thread.
class VANDREL_EXPORT StaticLocalizeManager {
public:
    // "yyyy-MM-ddThh:mm:ss.zzz" in the system locale's short format; empty
    // for a text that does not read so.
    static QString getLocalizedTime(const QString& time);
    // The translation of a type text ("info", "warning", ...); empty for
    // any other text.
    static QString getLocalizedType(const QString& type, const QString& context);
    // The translation of the text; empty for an empty text.
    static QString getLocalizedModule(const QString& text, const QString& context);
    static QString getLocalizedOperation(const QString& text, const QString& context);
    static QString getLocalizedArgument(const QString& text, const QString& context);
    static QString getLocalizedAdminAlert(const QString& text, const QString& context);
    static QString getLocalizedMailMessage(const QString& text, const QString& context);

    // The template filled with the first nine arguments and the record's
    // folder, output folder, output file and user.
    static QString GetLogMessage(const LogRecord& record, bool translate);
    // The same for a message, untranslated, without making a record.
    static QString GetLogMessage(const LogMessage& message);
    // Only the argument placeholders filled; "%2" to "%5" stay.
    static QString FormatArgument(const QString& messageText, const QString& argument, bool translate);
    // "0" for a start, "100" for an end, the whole percentage of the steps
    // done (at most the total) for a progress message; "-1" otherwise.
    static QString GetProgress(const TaskProgress& progress);
};

}  // namespace MXCore
