#pragma once

#include "KdvThemeForm.h"

#include <QString>

class QLabel;
class QProgressBar;

// The window shown while the program starts: the program's names and version, and the step of
// the start-up under way with its progress.
class TfrmSplash : public TKdvStartupForm {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* AParent = nullptr);

    // The step count of the one-argument PrimaryStepIt.
    int MaxSteps() const { return FMaxSteps; }
    void SetMaxSteps(int AValue) { FMaxSteps = AValue; }
    const QString& ModuleName() const { return FModuleName; }
    void SetModuleName(const QString& AValue);
    const QString& ProgramGroup() const { return FProgramGroup; }
    void SetProgramGroup(const QString& AValue);
    // The program file whose names and version the window shows.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue);

    // Shows the next step of iMax as "Initializing [" + the trimmed caption + "]..." and lets
    // the window repaint while the caller goes on with the step's work.
    void PrimaryStepIt(int iMax, const QString& sCaption);
    void PrimaryStepIt(const QString& sCaption);

    // The caption and the progress bar, for the start-up to show.
    QLabel* PrimaryCaptionLabel() const { return lblPrimaryCaption; }
    QProgressBar* PrimaryProgressBar() const { return pbarPrimary; }

private:
    QLabel* lblPROGRAM_GROUP;
    QLabel* lblMODULE_NAME;
    QLabel* lblVERSION_NO;
    QLabel* lblPrimaryCaption;
    QProgressBar* pbarPrimary;
    int FStepCount = 0;
    int FMaxSteps = 10;
    QString FModuleName;
    QString FProgramGroup;
    QString FFileName;
};
