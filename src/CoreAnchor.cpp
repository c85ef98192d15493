// Keeps the core library non-empty while subsystems are being added.
namespace tarvisk { int coreLibraryAnchor = 0; }
