// Text forms of descriptors and entries for people: the security descriptor
// definition language (SDDL, as Windows' "icacls /save" writes a descriptor) and
// the right abbreviations of icacls.
#pragma once

#include "permix/securitydescriptor.h"

#include <cstdint>
#include <string>

namespace permix {

// "O:BAG:SYD:PAI(A;OICI;FA;;;SY)(D;;0xffffffff;;;S-1-5-21-1-2-3-1001)". Well-known
// accounts by their two-letter codes, others as SID text; rights as FA, FR, FW, FX
// or generic and standard codes when the mask is made of them alone, else in hex.
// A SACL is shown with its audit and alarm entries; entries of kinds SDDL has no
// code for are written "(?<type>)". For reading only: the bytes are what counts.
std::string ToSddl(const CSecurityDescriptor& descriptor);

// icacls' notation of a mask: "F", "M", "RX", "R", "W" for the usual sets, "N" for
// every bit (the deny marker), otherwise the single rights joined by commas
// ("GR,GE", "DE,RC,WDAC"); "0" for none.
std::string RightsText(std::uint32_t mask);

// icacls' notation of inheritance flags: "(I)(OI)(CI)(NP)(IO)"; empty for none.
std::string InheritanceText(std::uint8_t flags);

} // namespace permix
