// The till writes its own document rows, and a stock line it does not own.
const char* kLine = "INSERT INTO TRANSACTIONS (TRANSNO) VALUES (?)";
const char* kStock = "UPDATE STOCKMAST SET QUANTITY = QUANTITY - ? WHERE PRODUCTCODE = ?";
