#pragma once

#include <cstdint>
#include <memory>

// Declared only, so that this header can come before or after Qt's.
class GvOperatorGraph;
class GvVariable;
class GvVariableEngine;
class GvVariableSet;
class GvVariant;
class IEvaluator;
class QByteArray;
class QString;
class QVariant;

// The host glue of the variables engine.
class GvmLib {
public:
    enum HostKind : int32_t { kNotHost = 0, kTextWithVariables = 1, kScriptExpression = 2 };

    // Counted. The first start starts the engine once more and files a host
    // environment with the evaluator and the host operator; later starts
    // keep nothing of theirs. The last stop stops the engine once.
    static void Initialize(std::shared_ptr<IEvaluator> evaluator);
    static void Terminate();
    // Starts not yet matched by a stop.
    static int32_t GetRegistrationCount();
    // The evaluator of the first start; null when none is left.
    static std::shared_ptr<IEvaluator> GetEvaluator();

    // Stores the context in the engine's host environment. Throws
    // GvException 4380102 when the glue is not started.
    static void SetEvaluationContext(GvVariableEngine& engine, void* context);
    static void* GetEvaluationContext(GvVariableEngine& engine);

    static int32_t GetHostSourceKind(const GvVariable& variable);
    // "TextWithVariables", "ScriptExpression", or empty.
    static QString GetHostSourceTypeName(const GvVariable& variable);
    // The graph becomes a host operator over two constants: the kind name
    // and the text.
    static void SetHostExpression(GvOperatorGraph& graph, const QString& kindName, const QString& text);
    // The text of the host expression graph; empty for another graph.
    static QString GetHostExpression(const GvOperatorGraph& graph);

    // Unsigned numbers, dates and times and other types Qt turns into text
    // arrive as text; types it does not, as an empty value.
    static GvVariant FromQVariant(const QVariant& value);
    static QVariant ToQVariant(const GvVariant& value);

    // A set read from the file (marked invalid when missing or malformed);
    // null when reading raised a GException.
    static std::unique_ptr<GvVariableSet> LoadVariableSet(const QString& path);
    // False when saving raised a GException.
    static bool SaveVariableSet(const QString& path, GvVariableSet& set);
    // The whole document; empty on any failure.
    static QByteArray VariableSetToXml(GvVariableSet& set);
    // A set read from the bytes (marked invalid when they do not parse);
    // null when reading raised a GException.
    static std::unique_ptr<GvVariableSet> VariableSetFromXml(const QByteArray& bytes);
    // An independent copy with the same content; null on failure.
    static std::unique_ptr<GvVariableSet> CopyVariableSet(GvVariableSet& set);
};
