#include "transactions/deliveryprompt.h"

#include "core/globals.h"

namespace qm::pos {

namespace {
bool& acceptedFlag()
{
    static bool accepted = false;
    return accepted;
}
}  // namespace

void clearSelectedDeliveryAddress()
{
    Globals& gl = g();
    gl.SelectedSurname.clear();
    gl.SelectedFirstName.clear();
    gl.SelectedCellPhoneNo.clear();
    gl.SelectedStreet.clear();
    gl.SelectedArea.clear();
    gl.SelectedCity.clear();
    acceptedFlag() = false;
}

bool acceptDeliveryAddress(const DeliveryAddress& a)
{
    if (a.surname.trimmed().isEmpty()) return false;
    Globals& gl = g();
    gl.SelectedSurname = a.surname;
    gl.SelectedFirstName = a.firstName;
    gl.SelectedCellPhoneNo = a.cellPhoneNo;
    gl.SelectedStreet = a.street;
    gl.SelectedArea = a.area;
    gl.SelectedCity = a.city;
    acceptedFlag() = true;
    return true;
}

bool deliveryAddressAccepted() { return acceptedFlag(); }

DeliveryAddress selectedDeliveryAddress()
{
    const Globals& gl = g();
    return {gl.SelectedSurname, gl.SelectedFirstName, gl.SelectedCellPhoneNo, gl.SelectedStreet, gl.SelectedArea, gl.SelectedCity};
}

}  // namespace qm::pos
