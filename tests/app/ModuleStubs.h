#pragma once
// Every window of the main window's entries registered with an empty factory, so that the rights
// alone decide which entries are usable (windows not built yet are disabled otherwise).

#include "TFm_Main.h"

inline void registerEveryModule(TFm_Main &main)
{
    for (const QString &key : main.moduleKeys()) {
        if (!main.isRegistered(key))
            main.registerDialog(key, [](TFm_Main *, int) { return nullptr; });
    }
}
