#pragma once

#include <QWidget>

// The main window.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* Owner = nullptr);
};

extern TForm2* Form2;
