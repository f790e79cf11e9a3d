/*
 * About dialog. The web and mail labels act as links through the dialog's own eventFilter.
 * Pointing at one makes it bold and italic and shows a hand cursor. Releasing the left button on
 * it opens the browser or the mail program. The layout fixes the dialog's size.
 */
#include "TFm_About.h"

#include "AppIcons.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "DesktopLauncher.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TFm_About::TFm_About(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_About"));
    setWindowTitle(AppInfo::ApplicationTitle);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ImgLogo"));
    // When the theme has neither icon the pixmap is empty and the label stays blank, still 90 px
    // wide.
    picture->setPixmap(AppIcons::icon(QStringLiteral("financial-account,view-bank")).pixmap(72, 72));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    picture->setMinimumWidth(90);

    auto *name = new QLabel(QStringLiteral("<b style=\"font-size:15px\">%1</b><br>%2").arg(AppInfo::ProductTitle, AppInfo::VendorName), this);
    name->setObjectName(QStringLiteral("LblProduct"));
    auto *version = new QLabel(QStringLiteral("版本：") + GetShortVersion(), this);
    version->setObjectName(QStringLiteral("LblVersion"));
    // Makes a link-styled label and installs the dialog as its event filter; eventFilter gives it
    // the link behaviour.
    auto link = [this](const QString &objName, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(objName);
        l->setStyleSheet(QStringLiteral("color: #1a5fb4;"));
        l->setCursor(Qt::ArrowCursor);
        l->installEventFilter(this);
        return l;
    };
    auto *web = link(QStringLiteral("LblWeb"), DesktopLauncher::HomeSite);
    auto *mail = link(QStringLiteral("LblMail"), DesktopLauncher::SupportMail);

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(6);
    text->addWidget(web);
    text->addWidget(mail);
    text->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(picture);
    row->addLayout(text, 1);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(ok);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(18, 18, 18, 12);
    top->addLayout(row);
    top->addSpacing(8);
    top->addLayout(bl);
    // SetFixedSize fixes the dialog to the layout's size hint, so it cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFm_About::eventFilter(QObject *watched, QEvent *event)
{
    // Only labels are handled. The only labels given this filter are the two made by the link
    // helper.
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    // The cursor starts as an arrow and becomes a hand only while the pointer is over the label.
    case QEvent::Enter: {
        QFont f = label->font();
        f.setBold(true);
        f.setItalic(true);
        label->setFont(f);
        label->setCursor(Qt::PointingHandCursor);
        break;
    }
    case QEvent::Leave: {
        QFont f = label->font();
        f.setBold(false);
        f.setItalic(false);
        label->setFont(f);
        label->setCursor(Qt::ArrowCursor);
        break;
    }
    case QEvent::MouseButtonRelease:
        // Releases of other buttons fall through to the base class.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // Any label other than LblWeb is taken as the mail label.
            if (label->objectName() == QLatin1String("LblWeb"))
                DesktopLauncher::openUrl(QUrl(DesktopLauncher::HomeSite));
            else
                DesktopLauncher::openUrl(QUrl(QStringLiteral("mailto:") + DesktopLauncher::SupportMail));
            // Returning true consumes the release.
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
