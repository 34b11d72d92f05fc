// Linked with every object of one layer's library and only the libraries
// below it: it builds only while no layer calls up.
int main() { return 0; }
