// kelvora: the desktop program. The windows live in kelvora_app.
int main() { return 0; }
