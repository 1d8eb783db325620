#pragma once
// The main window's single-instance dialogs: the two question dialogs, the
// busy window, the Run command's file dialog (TDefineFileIO) and the time
// frame dialog.
#include <QDialog>
#include <QMessageBox>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QFrame;

namespace quelta::platform {
class MainWindowServices;
}

namespace quelta::shell {

// A dialog that only its own buttons end: the close box and Escape do nothing
// until a button has been pressed (`click`).
class ButtonOnlyDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    bool click = false;
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void finish(int result);
};

// TCoKhong ("yes/no"): "Đã có tệp: <name> Ghi chèn?" with "Có" (Ok) and "Không" (No).
class TCoKhong : public ButtonOnlyDialog {
    Q_OBJECT
public:
    explicit TCoKhong(QWidget* parent = nullptr);
    QLineEdit* edit_ten;
    QPushButton* CoButton;
    QPushButton* KhongButton;

protected:
    void showEvent(QShowEvent* e) override;
};

// TCoKhongThoibo ("yes/no/cancel"): a question with Yes, No and Cancel.
class TCoKhongThoibo : public ButtonOnlyDialog {
    Q_OBJECT
public:
    explicit TCoKhongThoibo(QWidget* parent = nullptr);
    QLineEdit* Question;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* e) override;
};

// "The program is busy!": Wait, or end the program at once.
class TCloseQuelta : public QDialog {
    Q_OBJECT
public:
    enum Result { Wait = 1, ExitAnyway = 2 };
    explicit TCloseQuelta(QWidget* parent = nullptr);
    QPushButton* WaitButton;
    QPushButton* ExitButton;
};

// The Run command's files: the model to read and where to save the results.
struct RunFiles {
    QString modelfile;
    QString storefile;
    // Set only by Execute in the file dialog: before the first text-model run
    // no run saves its results.
    bool saveresults = false;
    bool cancel = false;
};

class TDefineFileIO : public QDialog {
    Q_OBJECT
public:
    TDefineFileIO(platform::MainWindowServices& main, RunFiles& files, QWidget* parent = nullptr);

    QFrame* ModelPanel;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Search;
    QFrame* StorePanel;
    QLabel* Label2;
    QLineEdit* Edit2;
    QGroupBox* RadioGroup1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* Store;
    QPushButton* OKButton;
    QPushButton* CancelBttn;

public slots:
    void SearchClick();
    void StoreClick();
    void OKButtonClick();

private:
    platform::MainWindowServices& main_;
    RunFiles& files_;
};

class TSetTime : public QDialog {
    Q_OBJECT
public:
    explicit TSetTime(QWidget* parent = nullptr);
    QLineEdit* StartT;
    QLineEdit* EndT;
    QLineEdit* StepT;
    QPushButton* ContinueButton;
    QPushButton* CancelButton;

    void FormCreate();
    void FormActivate();

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace quelta::shell
