// The owner writes its table: allowed.
const char* kMove = "UPDATE STOCKMAST SET QUANTITY = QUANTITY + ? WHERE PRODUCTCODE = ?";
// UPDATE TRANSACTIONS in a comment is no write.
