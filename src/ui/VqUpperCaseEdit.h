#pragma once

#include <QLineEdit>

// Makes a line edit turn everything typed or pasted into capital letters, keeping the cursor.
void ForceUpperCase(QLineEdit* AEdit);
