// OV.Extract: unpacks and converts a disc image into the game's data folder.
int main() { return 0; }
