#pragma once
// The wording of the counterparty windows by counterparty kind (1 suppliers, 2 counterparties,
// 3 counterparty information); any other kind keeps the plain captions.

#include <QString>

struct CustomerKindTexts {
    QString windowTitle;     // register window and printed title
    QString nameLabel;       // name column of the grid and the print
    QString editCaption;     // editor caption
    QString editTab;         // editor tab
    QString editNameLabel;   // editor name label
    QString searchCaption;   // search dialog caption
    QString searchNameLabel; // search dialog name label
};

CustomerKindTexts customerKindTexts(int kind);
