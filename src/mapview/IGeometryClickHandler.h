#pragma once

namespace tarvisk {

class IGeometryObject;

// Listener for taps on drawn objects (the import panel selects the tapped object with it).
class IGeometryClickHandler {
public:
    virtual ~IGeometryClickHandler() = default;

    virtual void HandleGeometryObjectClick(IGeometryObject& obj) = 0;
};

}  // namespace tarvisk
