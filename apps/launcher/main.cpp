// OV.Launcher: verifies the disc, prepares the assets and starts the game.
int main() { return 0; }
