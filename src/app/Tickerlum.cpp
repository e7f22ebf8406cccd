#include <QApplication>

#include "main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TForm2 form;
    Form2 = &form;
    form.show();
    app.exec();
    return 0;
}
