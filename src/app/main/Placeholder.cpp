// The main window comes here.
namespace kelvora {}
