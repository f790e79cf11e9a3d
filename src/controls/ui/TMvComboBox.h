#pragma once
// The combo box for forms: TMvCustomComboBox with everything public.

#include "TMvCustomComboBox.h"

class TMvComboBox : public TMvCustomComboBox {
    Q_OBJECT
public:
    using TMvCustomComboBox::TMvCustomComboBox;
};
