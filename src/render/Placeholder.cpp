// The QPainter drawing surface comes here.
namespace kelvora {}
