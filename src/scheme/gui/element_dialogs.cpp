#include "scheme/gui/element_dialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

#include "engine/model_store.h"
#include "platform/main_window_services.h"
#include "scheme/gui/element_forms.h"
#include "scheme/gui/list_function_form.h"

namespace quelta::scheme {

SchemeDialogs::SchemeDialogs() {
    setObjectName(QStringLiteral("SchemeDialogs"));
    // Without a parent, so they are centred on the screen like the other dialogs.
    stateForm = new TstateForm;
    constForm = new TConstForm;
    listFunctionForm = new TListFunctionForm(values.listFunctionForm.FValue);
    varForm = new TVarForm;
}

SchemeDialogs::~SchemeDialogs() {
    delete stateForm;
    delete constForm;
    delete listFunctionForm;
    delete varForm;
}

namespace {
QPointer<SchemeDialogs> theDialogs;
}

SchemeDialogs& SchemeDialogs::instance() {
    if (!theDialogs) {
        theDialogs = new SchemeDialogs;
        // Widgets must go before the application does; a program that never
        // runs its event loop to the end (a test) leaves them to the end of the process.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete theDialogs.data(); });
    }
    return *theDialogs;
}

QDialog* SchemeDialogs::load(ElementDialog which) {
    switch (which) {
        case ElementDialog::State: stateForm->setValues(values.stateForm); return stateForm;
        case ElementDialog::Intermediate: varForm->setValues(values.varForm); return varForm;
        case ElementDialog::Constant: constForm->setValues(values.constForm); return constForm;
        case ElementDialog::Listed: listFunctionForm->setValues(values.listFunctionForm); return listFunctionForm;
        case ElementDialog::None: break;
    }
    return nullptr;
}

void SchemeDialogs::read(ElementDialog which) {
    switch (which) {
        case ElementDialog::State: stateForm->getValues(values.stateForm); break;
        case ElementDialog::Intermediate: varForm->getValues(values.varForm); break;
        case ElementDialog::Constant: constForm->getValues(values.constForm); break;
        case ElementDialog::Listed: listFunctionForm->getValues(values.listFunctionForm); break;
        case ElementDialog::None: break;
    }
}

ElementEditOutcome editElementThroughDialog(Scheme& s, std::int32_t ESTT, platform::MainWindowServices& main) {
    if (main.store().BFBusy) return ElementEditOutcome::Busy;
    SchemeDialogs& dialogs = SchemeDialogs::instance();
    const engine::NumberFormat fmt = main.numberFormat();
    const ElementEdit edit = beginElementEdit(s, ESTT, dialogs.values, fmt);
    if (!edit.message.empty()) {
        // The element stays as it was, and so does the rest of the program.
        main.platform().message(QString::fromStdString(edit.message));
        return ElementEditOutcome::Done;
    }
    if (!edit.show()) return ElementEditOutcome::Done;
    QDialog* dialog = dialogs.load(edit.dialog);
    const ElementDialogValues& entered = *dialogs.values.forDialog(edit.dialog);
    std::pair<std::string, std::string> refusedNames;
    for (bool again = false;; again = true) {
        // However the dialog closes, its edits are taken.
        main.platform().exec(*dialog);
        dialogs.read(edit.dialog);
        std::string message;
        if (endElementEdit(s, edit, dialogs.values, fmt, message)) return ElementEditOutcome::Done;
        main.platform().message(QString::fromStdString(message));
        // A refused name costs no other entry: the dialog comes back with
        // everything typed, until the names are free or the user closes it
        // again without changing them.
        std::pair<std::string, std::string> names{entered.TenBien, entered.TenYeuTo};
        if (again && names == refusedNames) return ElementEditOutcome::Refused;
        refusedNames = std::move(names);
        dialogs.load(edit.dialog);
    }
}

void takeSchemeFont(const QFont& font, const QColor& color) {
    SchemeDialogs& d = SchemeDialogs::instance();
    d.constForm->takeFont(font);
    d.varForm->takeFont(font);
    d.stateForm->takeFont(font);
    d.constForm->takeFontColor(color);
    d.varForm->takeFontColor(color);
    d.stateForm->takeFontColor(color);
}

}  // namespace quelta::scheme
