/*
 * Shows a CDialog as a modal Qt window built from its dialog template. The model's items hold the
 * state: OnItemChanged copies an item to its widget, and the signal handlers connected in
 * AddControl write the user's input back. The flag m_bSyncing keeps the first direction from
 * setting off the second. Buttons, list choices, Enter and Escape go to the model's handlers and
 * then to Finish, which closes the window once the model has ended. RunModal ties this together
 * and returns the model's result.
 */
#include "framework/qt/QtDialogRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>

#include "framework/qt/QtWindowHost.h"
#include "framework/qt/ResourceImages.h"
#include "resources/Resources.h"

namespace {

// Controls with this number get no entry in m_widgets, so many can share it and none can be
// reached through OnItemChanged or OnFocusItem.
constexpr unsigned kStaticId = 0xFFFF;
// Dialog units: a quarter of the average character width, an eighth of the font height.
constexpr int kHorzUnitsPerChar = 4;
constexpr int kVertUnitsPerLine = 8;
constexpr int kIconPixels = 32;
constexpr int kSwatchWidth = 28;
constexpr int kSwatchHeight = 12;

/// The colour a chooser button stands for, framed so that white shows on a white button.
QIcon SwatchIcon(COLORREF color) {
    QPixmap pixmap(kSwatchWidth, kSwatchHeight);
    pixmap.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than the size given, so 27 by 11 just fills the 28
    // by 12 pixmap.
    painter.drawRect(0, 0, kSwatchWidth - 1, kSwatchHeight - 1);
    return QIcon(pixmap);
}

const QString kAverageSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// Stands in as the model's host and site for as long as it exists. The model belongs to the caller
// and must outlive it.
class CTemplateDialog : public QDialog, public IDialogSite {
public:
    CTemplateDialog(CDialog& model, const DialogTemplate& tmpl, QWidget* parent)
        : QDialog(parent), m_model(model), m_host(this) {
        setWindowTitle(QString::fromStdString(tmpl.caption));
        // The template's face where it is installed, else the desktop's own family; the size
        // is the template's, and the unit conversion follows whatever font that gives.
        QFont face = font();
        face.setFamilies({QString::fromStdString(tmpl.fontName), face.family()});
        face.setPointSize(tmpl.fontPoints);
        setFont(face);
        const QFontMetrics fm(font());
        // The division drops the fraction and the 1 makes up for it: 364 pixels over 52 letters
        // gives 7 + 1 = 8. The metrics must be set before AddControl, which converts every
        // position with them.
        m_nCharWidth = (fm.horizontalAdvance(kAverageSample) / int(kAverageSample.size()) + 1);
        m_nCharHeight = fm.height();
        for (const DialogControl& c : tmpl.controls) AddControl(c);
        setFixedSize(ToX(tmpl.cx), ToY(tmpl.cy));
        m_pOldHost = model.GetHost();
        model.SetHost(&m_host);
        model.SetSite(this);
        // Comes last, when all widgets exist, so that values already in the model replace the
        // template's texts and states.
        for (auto it = m_widgets.begin(); it != m_widgets.end(); ++it) OnItemChanged(it.key());
    }

    ~CTemplateDialog() override {
        m_model.SetSite(nullptr);
        m_model.SetHost(m_pOldHost);
    }

    void OnItemChanged(unsigned id) override {
        QWidget* w = m_widgets.value(id);
        if (!w || !m_model.HasItem(id)) return;
        // Changing a combo box below emits editTextChanged, whose handler would otherwise write
        // passing values, such as the empty text after clear(), into the item being read. The old
        // flag value returns on every way out.
        QScopedValueRollback<bool> guard(m_bSyncing, true);
        const CDlgItem& item = m_model.Item(id);
        const QString text = QString::fromStdString(item.text);
        w->setEnabled(item.enabled);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Setting an equal text would still move the cursor to the end and drop the selection.
            if (edit->text() != text) edit->setText(text);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStringList entries;
            for (const std::string& s : item.items) entries << QString::fromStdString(s);
            QStringList current;
            for (int i = 0; i < combo->count(); ++i) current << combo->itemText(i);
            if (current != entries) {
                combo->clear();
                combo->addItems(entries);
            }
            combo->setCurrentIndex(item.curSel);
            // Free text goes in after the index, because selecting index -1 empties the edit
            // field.
            if (item.curSel < 0 && combo->isEditable()) combo->setEditText(text);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            button->setText(text);
            if (item.hasSwatch) {
                button->setIcon(SwatchIcon(item.swatch));
                button->setIconSize(QSize(kSwatchWidth, kSwatchHeight));
                // The colour itself, for tests and accessibility tools.
                button->setProperty("zarvoSwatch", QColor(GetRValue(item.swatch), GetGValue(item.swatch),
                                                          GetBValue(item.swatch)));
            }
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(text);
        }
    }

    void OnFocusItem(unsigned id) override {
        QWidget* w = m_widgets.value(id);
        if (!w) return;
        w->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    }

    // The base class is not called, so the window stays open when OnCancel does not end the model.
    void reject() override {
        // Escape and the close box are the Cancel button.
        m_model.OnCancel();
        Finish();
    }

    void accept() override {
        m_model.OnOK();
        Finish();
    }

private:
    // Multiplies before dividing to keep precision: with a character width of 7, 50 units give 350
    // / 4 = 87 pixels.
    int ToX(int units) const { return units * m_nCharWidth / kHorzUnitsPerChar; }
    int ToY(int units) const { return units * m_nCharHeight / kVertUnitsPerLine; }

    void Finish() {
        if (m_model.IsEnded()) done(m_model.GetResult());
    }

    void OnButton(unsigned id) {
        if (id == unsigned(IDOK)) m_model.OnOK();
        else if (id == unsigned(IDCANCEL)) m_model.OnCancel();
        else m_model.OnCommand(id, BN_CLICKED);
        Finish();
    }

    void AddControl(const DialogControl& c) {
        QWidget* w = nullptr;
        const QString text = QString::fromStdString(c.text);
        switch (c.kind) {
        case DialogControl::DefPushButton:
        case DialogControl::PushButton: {
            auto* b = new QPushButton(text, this);
            b->setDefault(c.kind == DialogControl::DefPushButton);
            b->setAutoDefault(true);
            // A copy, because the handler runs long after the reference c has gone out of scope.
            const unsigned id = c.id;
            connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
            w = b;
            break;
        }
        case DialogControl::Label: {
            auto* l = new QLabel(text, this);
            // Keeps Qt from reading text that looks like markup as rich text.
            l->setTextFormat(Qt::PlainText);
            w = l;
            break;
        }
        case DialogControl::Edit: {
            auto* e = new QLineEdit(this);
            const unsigned id = c.id;
            connect(e, &QLineEdit::textEdited, this, [this, id](const QString& t) {
                if (!m_bSyncing && m_model.HasItem(id)) m_model.Item(id).text = t.toStdString();
            });
            w = e;
            break;
        }
        case DialogControl::ComboDropDown: {
            auto* cb = new QComboBox(this);
            cb->setEditable(true);
            // Without this, pressing Enter would add the typed text to the list, which would then
            // differ from the model's items.
            cb->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& s : c.items) cb->addItem(QString::fromStdString(s));
            const unsigned id = c.id;
            connect(cb, &QComboBox::activated, this, [this, id, cb](int index) {
                if (m_bSyncing || !m_model.HasItem(id)) return;
                // Index and text are both stored before OnCommand, so the model's handler sees the
                // new choice.
                m_model.Item(id).curSel = index;
                m_model.Item(id).text = cb->itemText(index).toStdString();
                m_model.OnCommand(id, CBN_SELCHANGE);
                Finish();
            });
            connect(cb, &QComboBox::editTextChanged, this, [this, id](const QString& t) {
                if (!m_bSyncing && m_model.HasItem(id)) m_model.Item(id).text = t.toStdString();
            });
            w = cb;
            break;
        }
        case DialogControl::Icon: {
            auto* l = new QLabel(this);
            // The control's text carries the icon's resource number; text that is not a number
            // reads as 0.
            l->setPixmap(CResourceImages::Icon(QString::fromStdString(c.text).toUInt()).pixmap(kIconPixels));
            w = l;
            break;
        }
        }
        if (c.kind == DialogControl::ComboDropDown) {
            // The template's height includes the drop-down list; the closed box is one line.
            w->setGeometry(ToX(c.x), ToY(c.y), ToX(c.cx), w->sizeHint().height());
        } else if (c.kind == DialogControl::Icon) {
            // Only the position scales with the font; the icon keeps its pixel size.
            w->setGeometry(ToX(c.x), ToY(c.y), kIconPixels, kIconPixels);
        } else {
            w->setGeometry(ToX(c.x), ToY(c.y), ToX(c.cx), ToY(c.cy));
        }
        // Takes the control out of the Tab order but still lets a click give it the focus.
        if (!c.tabStop && c.kind != DialogControl::Label && c.kind != DialogControl::Icon)
            w->setFocusPolicy(Qt::ClickFocus);
        // Lasts only for controls without a model item; for the others the constructor's
        // OnItemChanged pass sets the state from the item.
        if (c.disabled) w->setEnabled(false);
        if (c.id != kStaticId) {
            // Named by control number, so scripts and tests can find each control.
            w->setObjectName(QStringLiteral("IDC_%1").arg(c.id));
            m_widgets.insert(c.id, w);
        }
    }

    CDialog& m_model;
    CQtWindowHost m_host;
    IWindowHost* m_pOldHost = nullptr;
    // Lookup only: the widgets are children of the dialog, and Qt deletes them with it.
    QMap<unsigned, QWidget*> m_widgets;
    bool m_bSyncing = false;
    int m_nCharWidth = 1;
    int m_nCharHeight = 1;
};

}  // namespace

int CQtDialogRunner::RunModal(CDialog& dialog) {
    const DialogTemplate* tmpl = FindDialog(dialog.GetTemplateId());
    if (!tmpl) return IDCANCEL;
    CTemplateDialog window(dialog, *tmpl, CQtWindowHost::ParentFor(dialog.GetParent()));
    window.setWindowModality(Qt::ApplicationModal);
    // Called once the window is the model's site, so the handler can already reach the widgets.
    if (!dialog.OnInitDialog()) {
        // The dialog placed the focus itself.
    }
    if (unsigned focus = dialog.GetFocusItem()) window.OnFocusItem(focus);
    // OnInitDialog may have ended the dialog already; then it is never shown.
    if (dialog.IsEnded()) return dialog.GetResult();
    window.exec();
    // If the event loop stops without the model having ended, the caller gets a cancel.
    return dialog.IsEnded() ? dialog.GetResult() : IDCANCEL;
}
