// OV.Desktop: the game.
int main() { return 0; }
