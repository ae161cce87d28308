// What a screen reader gets for the main window: a frame, as for any application's main window
// (Qt presents a plain top-level widget as a filler).
#pragma once

#include <QAccessibleWidget>

class TForm1;

class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm1* form);

    // Makes QAccessible create this interface for every TForm1, and an ApplicationAccessible for
    // the application; safe to call more than once.
    static void install();
};
