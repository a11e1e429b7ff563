<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Worksheet</title>
<style>td { padding: 2px; } td[colspan] { font-weight: bold; }</style></head>
<body>
<h2>Worksheet [refNum]</h2>
<table class="head">
<tr><td>Confirmed:</td><td>[confirmedYN]</td></tr>
<tr class="item"><td>[customer]</td><td>[customer]</td></tr>
<tr><td>Date:</td><td>[dateCreated]</td></tr>
<tr><td colspan=2>[notes]</td></tr>
</table>
<table class="items">
<tr class="heading"><td>Item</td><td>Product</td><td>Width</td><td>Drop</td><td>Measure</td><td>Fixing</td><td>Control</td><td>Fix Height</td><td>Fabric</td><td>Louvres</td><!--pcs<td>Price</td>pce--></tr>
<!--[items]-->
</table>
<table class="fabric">
<tr class="heading"><td>Product</td><td>Fabric</td><td>Metres</td></tr>
<!--[fabrictot]-->
</table>
<!--tots--><table class="totals">
<tr class="heading"><td>Total</td><td>Deposit</td><td>Balance</td><!--[pricetot]--></tr>
</table><!--tote-->
</body></html>
