#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"

// Where the support data gatherer reports its progress and its errors;
// another thread may read the texts while the gathering runs.
class VANDREL_EXPORT IStatusInformer {
public:
    virtual ~IStatusInformer();
    virtual QString getStatusText() = 0;
    virtual QString getErrorText() = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual void setErrorText(const QString& text) = 0;
    virtual void reset() = 0;
};

class VANDREL_EXPORT BasicStatusInformer : public IStatusInformer {
public:
    BasicStatusInformer();
    ~BasicStatusInformer() override;
    QString getStatusText() override;
    QString getErrorText() override;
    void setStatusText(const QString& text) override;
    void setErrorText(const QString& text) override;
    // Both texts empty, through the two setters.
    void reset() override;

private:
    QMutex mMutex;
    QString mStatus;
    QString mError;
};

// The steps that fill a support package; the host chooses which to run.
class VANDREL_EXPORT IDataGatherer {
public:
    virtual ~IDataGatherer();
    virtual bool initGathering(const QString& folder, IStatusInformer* informer) = 0;
    virtual bool finalizeGathering() = 0;
    virtual bool isDataRootAvailable() = 0;
    virtual bool gatherLogs() = 0;
    virtual bool gatherPreferences() = 0;
    virtual bool gatherSettings() = 0;
    virtual bool gatherInternalLogs() = 0;
    virtual bool gatherJobtickets() = 0;
    virtual bool gatherDatasets() = 0;
    virtual bool generateReport(bool withLayout) = 0;
    // Hooks for the host's own gatherers; the basic gatherer never calls
    // them.
    virtual QString gatheringFolder() = 0;
    virtual bool hostStep() = 0;
    virtual QVariant hostValue() = 0;
    virtual bool gatherFlows() = 0;
    virtual bool hostSecondStep() = 0;
    virtual void hostNotify() = 0;
};

// Gathers a package from the data root (the parent of the folder that the
// second application's "SettingsFolder" setting names), the companion
// processes' logs, the applications' settings and the installation folder.
// Every failure sets the informer's error text and fails the step; nothing
// copied is removed.
class VANDREL_EXPORT BasicDataGatherer : public IDataGatherer {
public:
    enum FolderFor {
        ForLogs = 0,
        ForPreferences = 1,
        ForSettings = 2,
        ForJobtickets = 3,
        ForFlows = 4,
        ForExportedFlows = 5,
        ForReport = 6,
        ForDatasets = 7,
    };

    BasicDataGatherer(const QString& organization, const QString& firstApplication,
                      const QString& secondApplication, const QString& thirdApplication);
    ~BasicDataGatherer() override;

    // The installation folder the report walks: by default three levels
    // above the running program's folder.
    static void SetInstallationFolder(const QString& folder);
    static QString InstallationFolder();

    bool initGathering(const QString& folder, IStatusInformer* informer) override;
    bool finalizeGathering() override;
    bool isDataRootAvailable() override;
    bool gatherLogs() override;
    bool gatherPreferences() override;
    bool gatherSettings() override;
    bool gatherInternalLogs() override;
    bool gatherJobtickets() override;
    bool gatherDatasets() override;
    bool generateReport(bool withLayout) override;
    QString gatheringFolder() override;
    bool hostStep() override;
    QVariant hostValue() override;
    bool gatherFlows() override;
    bool hostSecondStep() override;
    void hostNotify() override;

    QString getDataRootFolder();
    QString getFolderFor(FolderFor kind);
    bool copyApplicationData(const QString& name, FolderFor kind);
    bool copyFolder(const QString& relativePath, const QString& destination);

private:
    // The new file name in the step's folder, open for writing; false, with
    // the error text set, when the folder is missing or the file exists.
    bool openNewFile(FolderFor kind, const QString& name, QFile& file);
    void setStatus(const QString& text);
    void setError(const QString& text);

    QString m_Folder;
    QString m_Organization;
    QString m_FirstApplication;
    QString m_SecondApplication;
    QString m_ThirdApplication;
    IStatusInformer* m_Informer = nullptr;
};
