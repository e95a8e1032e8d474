// Board diagram.
#pragma once

// Prints the status line and the diagram of the current position.
void ShowBoard();
