#include "main.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* Owner) : QWidget(Owner) {
    setWindowTitle("Tickerlum");
}
