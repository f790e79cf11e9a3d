#include "StyleGrid.h"

#include "DataGrid.h"

// Applies the shared group-panel, header and group-row colours to a grid; a null grid is ignored.
void StyleGrid(DataGrid *grid)
{
    if (!grid)
        return;
    grid->setGroupPanelColor(QColor(154, 168, 111));
    grid->setHeaderColor(QColor(237, 233, 216));
    grid->setGroupRowColor(QColor(237, 233, 216));
}
