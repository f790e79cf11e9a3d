#pragma once
// The shared grid styling: group-by panel RGB(154, 168, 111), header and group rows RGB(237, 233, 216).

class DataGrid;

void StyleGrid(DataGrid *grid);
