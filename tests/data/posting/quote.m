<!DOCTYPE html>
<html>
<head><meta charset="utf-8"><title>Document</title>
<style>td { padding: 5px; } .total td { font-weight: bold; }</style>
</head>
<body>
<div class="box" style="color: #555;"><h2>[Title][refNum]</h2>
<table class="doc">
<tr><td>[customer]</td><td>Date: [dateCreated]</td></tr>
<!--[items]-->
<tr class="total"><td>Total:</td><td>[gross]</td></tr>
<!--dcs--><tr class="disc"><td>[Discount:]</td><td>[discount]</td></tr><!--dce-->
<!--dps--><tr class="dep"><td>Deposit Paid:</td><td>[deposit]</td></tr><!--dpe-->
<!--dbs--><tr class="bal"><td>Balance Due:</td><td>[remainder]</td></tr><!--dbe-->
<tr><td>[VATDetails]</td></tr>
<!--dss--><tr class="sig"><td>Signed: [signature]</td></tr><!--dse-->
<tr><td>Blinds Ltd, VAT No 123 4567 89</td></tr>
<tr><td class="terms"><p>Goods remain ours until paid in full.</p></td></tr>
</table>
</div>
</body>
</html>
